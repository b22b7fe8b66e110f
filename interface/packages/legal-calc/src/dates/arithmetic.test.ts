import { afterEach, describe, expect, it } from 'vitest';
import { addDays, addMonths, daysBetween, weekdayOf } from './arithmetic.ts';
import { fromDayNumber, makeDate, toDayNumber, todayLocal, type CalendarDate } from './calendar-date.ts';
import { formatDate, weekdayLabel } from './format.ts';

const d = (text: string): CalendarDate => {
  const [y, m, day] = text.split('-').map(Number);
  return { y: y!, m: m!, d: day! };
};

describe('addMonths', () => {
  it.each<[string, number, string]>([
    ['2026-01-31', 1, '2026-02-28'],
    ['2024-01-31', 1, '2024-02-29'],
    ['2024-02-29', 12, '2025-02-28'],
    ['2024-02-29', 48, '2028-02-29'],
    ['2096-02-29', 48, '2100-02-28'], // 2100 is not a leap year
    ['1996-02-29', 48, '2000-02-29'], // 2000 is
    ['2026-03-31', -1, '2026-02-28'],
    ['2026-05-31', 1, '2026-06-30'],
    ['2026-12-15', 1, '2027-01-15'],
    ['2026-01-15', -1, '2025-12-15'],
    ['2026-08-31', 6, '2027-02-28'],
    ['2026-03-04', 24, '2028-03-04'],
    ['2026-08-02', 240, '2046-08-02'],
  ])('%s %+d months → %s', (start, n, expected) => {
    expect(formatDate(addMonths(d(start), n))).toBe(expected);
  });
});

describe('addDays and daysBetween', () => {
  it.each<[string, number, string]>([
    ['2026-07-17', 15, '2026-08-01'],
    ['2026-12-31', 1, '2027-01-01'],
    ['2024-02-28', 1, '2024-02-29'],
    ['2023-02-28', 1, '2023-03-01'],
    ['2026-03-01', -1, '2026-02-28'],
    ['2026-01-01', 36_500, '2125-12-08'],
  ])('%s %+d days → %s', (start, n, expected) => {
    expect(formatDate(addDays(d(start), n))).toBe(expected);
    expect(daysBetween(d(start), d(expected))).toBe(n);
  });

  it('agrees with the UTC calendar on every day from 1900 to 2100', () => {
    const first = Date.UTC(1900, 0, 1) / 86_400_000;
    const last = Date.UTC(2100, 11, 31) / 86_400_000;
    for (let day = first; day <= last; day++) {
      const utc = new Date(day * 86_400_000);
      const expected = { y: utc.getUTCFullYear(), m: utc.getUTCMonth() + 1, d: utc.getUTCDate() };
      const date = fromDayNumber(day);
      if (date.y !== expected.y || date.m !== expected.m || date.d !== expected.d) {
        expect(date).toEqual(expected);
      }
      if (toDayNumber(expected) !== day || weekdayOf(expected) !== utc.getUTCDay()) {
        expect([toDayNumber(expected), weekdayOf(expected)]).toEqual([day, utc.getUTCDay()]);
      }
    }
  });
});

describe('calendar days in time zones with daylight saving', () => {
  const savedZone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = savedZone;
  });

  // Spans that contain a 23-hour or 25-hour local day in the zone.
  it.each<[string, string, string, number]>([
    ['America/New_York', '2026-03-07', '2026-03-09', 2],
    ['America/New_York', '2026-10-31', '2026-11-02', 2],
    ['America/New_York', '2026-03-01', '2026-12-01', 275],
    ['Europe/Berlin', '2026-03-28', '2026-03-30', 2],
    ['Europe/Berlin', '2026-10-24', '2026-10-26', 2],
  ])('%s: %s to %s is %d days', (zone, from, to, days) => {
    process.env.TZ = zone;
    // The zone really switched: its offsets differ between winter and summer.
    expect(new Date(2026, 0, 15).getTimezoneOffset()).not.toBe(new Date(2026, 6, 15).getTimezoneOffset());
    expect(daysBetween(d(from), d(to))).toBe(days);
    expect(formatDate(addDays(d(from), days))).toBe(to);
    // Today is read from local fields, so a time just after local midnight stays on that day.
    const [y, m, day] = to.split('-').map(Number);
    expect(formatDate(todayLocal(new Date(y!, m! - 1, day!, 0, 30)))).toBe(to);
  });
});

describe('dates', () => {
  it('refuses days that do not exist', () => {
    expect(makeDate(2026, 2, 29)).toBeNull();
    expect(makeDate(2024, 2, 29)).not.toBeNull();
    expect(makeDate(2026, 13, 1)).toBeNull();
    expect(makeDate(2026, 4, 31)).toBeNull();
  });

  it('formats dates zero-padded with the weekday, Sunday first', () => {
    expect(formatDate(d('2026-8-2'))).toBe('2026-08-02');
    expect(['2026-08-02', '2026-08-03', '2026-08-08'].map((t) => weekdayLabel(d(t)))).toEqual(['周日', '周一', '周六']);
  });
});
