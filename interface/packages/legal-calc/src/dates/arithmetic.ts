import { daysInMonth, fromDayNumber, toDayNumber, type CalendarDate } from './calendar-date.ts';

export const addDays = (date: CalendarDate, n: number): CalendarDate => fromDayNumber(toDayNumber(date) + n);

/** Same day-of-month n months later; a shorter target month gives its last day (31 Jan + 1 → 28/29 Feb). */
export function addMonths(date: CalendarDate, n: number): CalendarDate {
  const monthIndex = date.y * 12 + (date.m - 1) + n;
  const y = Math.floor(monthIndex / 12);
  const m = monthIndex - y * 12 + 1;
  return { y, m, d: Math.min(date.d, daysInMonth(y, m)) };
}

/** Whole calendar days from a to b (b − a). */
export const daysBetween = (a: CalendarDate, b: CalendarDate): number => toDayNumber(b) - toDayNumber(a);

/** 0 = Sunday … 6 = Saturday. 1970-01-01 was a Thursday. */
export function weekdayOf(date: CalendarDate): number {
  return (((toDayNumber(date) + 4) % 7) + 7) % 7;
}

export const isWeekend = (date: CalendarDate): boolean => {
  const weekday = weekdayOf(date);
  return weekday === 0 || weekday === 6;
};

/** The Monday of the Monday-based week holding the date. */
export function mondayOf(date: CalendarDate): CalendarDate {
  return addDays(date, -((weekdayOf(date) + 6) % 7));
}
