import { afterEach, describe, expect, it } from 'vitest';
import type { CalendarDate } from './calendar-date.ts';
import { formatDate } from './format.ts';
import { dayStatus, holidayYearCovered } from './holidays.ts';
import { deferOverRestDays } from './statutory-due.ts';

const d = (text: string): CalendarDate => {
  const [y, m, day] = text.split('-').map(Number);
  return { y: y!, m: m!, d: day! };
};

describe('holiday table', () => {
  const savedZone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = savedZone;
  });

  it.each(['Asia/Shanghai', 'America/New_York', 'Pacific/Kiritimati'])('reads the same days in %s', (zone) => {
    process.env.TZ = zone;
    expect(dayStatus(d('2026-10-01'))).toEqual({ kind: 'holiday', festival: '国庆节' });
    expect(dayStatus(d('2026-09-30'))).toEqual({ kind: 'workday' });
    expect(dayStatus(d('2026-10-08'))).toEqual({ kind: 'workday' });
    expect(dayStatus(d('2026-10-10'))).toEqual({ kind: 'makeupWorkday', festival: '国庆节' });
    expect(dayStatus(d('2026-10-17'))).toEqual({ kind: 'weekend' });
    expect(dayStatus(d('2025-10-06'))).toEqual({ kind: 'holiday', festival: '中秋节' });
  });

  it('covers the years of its arrangements only', () => {
    expect([2025, 2026].every(holidayYearCovered)).toBe(true);
    expect(holidayYearCovered(2099)).toBe(false);
    expect(dayStatus(d('2099-10-01'))).toBeNull();
  });
});

describe('deferOverRestDays', () => {
  const describeDeferral = (date: string) => {
    const result = deferOverRestDays(d(date));
    return { due: formatDate(result.due), makeup: result.makeupWorkday, fallback: result.fallback };
  };

  it.each<[string, string, string | null, boolean]>([
    // National Day 2026: 1–7 October; 20 September and 10 October are worked.
    ['2026-10-01', '2026-10-08', null, false],
    ['2026-10-07', '2026-10-08', null, false],
    ['2026-10-10', '2026-10-10', '国庆节', false],
    ['2026-09-20', '2026-09-20', '国庆节', false],
    ['2026-09-19', '2026-09-20', null, false],
    // National Day 2025: 1–8 October with the Mid-Autumn day inside; 28 September and 11 October are worked.
    ['2025-10-08', '2025-10-09', null, false],
    ['2025-09-27', '2025-09-28', null, false],
    // Spring Festival 2026: 15–23 February; 14 and 28 February are worked.
    ['2026-02-15', '2026-02-24', null, false],
    ['2026-02-14', '2026-02-14', '春节', false],
    // Spring Festival 2025: 28 January – 4 February; 26 January and 8 February are worked.
    ['2025-01-28', '2025-02-05', null, false],
    ['2025-02-08', '2025-02-08', '春节', false],
    ['2026-08-01', '2026-08-03', null, false],
    ['2026-08-03', '2026-08-03', null, false],
    // Beyond the table only weekends are known; the walk from a covered Saturday reaches 2027.
    ['2027-03-01', '2027-03-01', null, true],
    ['2027-01-02', '2027-01-04', null, true],
  ])('%s', (date, due, makeup, fallback) => {
    expect(describeDeferral(date)).toEqual({ due, makeup, fallback });
  });
});
