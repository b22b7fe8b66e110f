import { afterEach, describe, expect, it } from 'vitest';
import type { CalendarDate } from './calendar-date.ts';
import { formatDate } from './format.ts';
import { dayStatus, holidayYearCovered } from './holidays.ts';
import { restDaysFrom } from './rest-days.ts';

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

describe('restDaysFrom', () => {
  const describeNotice = (date: string) => {
    const notice = restDaysFrom(d(date));
    if (notice === null || notice.kind === 'uncovered') return notice;
    if (notice.kind === 'holiday') {
      return { holiday: formatDate(notice.holiday), festival: notice.festival, firstWorkday: formatDate(notice.firstWorkday) };
    }
    return { makeup: formatDate(notice.day), festival: notice.festival };
  };

  it.each<[string, ReturnType<typeof describeNotice>]>([
    // National Day 2026: 1–7 October; 20 September and 10 October are worked.
    ['2026-10-01', { holiday: '2026-10-01', festival: '国庆节', firstWorkday: '2026-10-08' }],
    ['2026-10-07', { holiday: '2026-10-07', festival: '国庆节', firstWorkday: '2026-10-08' }],
    ['2026-10-10', { makeup: '2026-10-10', festival: '国庆节' }],
    ['2026-09-20', { makeup: '2026-09-20', festival: '国庆节' }],
    ['2026-09-19', { makeup: '2026-09-20', festival: '国庆节' }],
    // National Day 2025: 1–8 October with the Mid-Autumn day inside; 28 September and 11 October are worked.
    ['2025-10-08', { holiday: '2025-10-08', festival: '国庆节', firstWorkday: '2025-10-09' }],
    ['2025-09-27', { makeup: '2025-09-28', festival: '国庆节' }],
    // Spring Festival 2026: 15–23 February; 14 and 28 February are worked.
    ['2026-02-15', { holiday: '2026-02-15', festival: '春节', firstWorkday: '2026-02-24' }],
    ['2026-02-14', { makeup: '2026-02-14', festival: '春节' }],
    // Spring Festival 2025: 28 January – 4 February; 26 January and 8 February are worked.
    ['2025-01-28', { holiday: '2025-01-28', festival: '春节', firstWorkday: '2025-02-05' }],
    ['2025-02-08', { makeup: '2025-02-08', festival: '春节' }],
    // An ordinary weekend whose Monday is a holiday (Dragon Boat 2024, 10 June).
    ['2024-06-08', { holiday: '2024-06-10', festival: '端午节', firstWorkday: '2024-06-11' }],
    ['2026-08-01', null],
    ['2026-08-03', null],
    ['2027-03-01', { kind: 'uncovered', year: 2027 }],
  ])('%s', (date, expected) => {
    expect(describeNotice(date)).toEqual(expected);
  });

  it('reports the uncovered year when the rest days run past the table', () => {
    expect(restDaysFrom(d('2026-12-31'))).toBeNull();
    // Friday is worked; from the Saturday the walk reaches 2027.
    expect(restDaysFrom(d('2027-01-02'))).toEqual({ kind: 'uncovered', year: 2027 });
  });
});
