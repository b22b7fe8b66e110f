import { addDays, mondayOf } from '../dates/arithmetic.ts';
import type { CalendarDate } from '../dates/calendar-date.ts';

/** Weekday characters after "周"/"星期": 一 … 六, and 日 or 天 for Sunday. */
export const WEEKDAY_CHARS = '一二三四五六日天';

/** Offset from Monday: 一 = 0 … 六 = 5, 日/天 = 6. */
export function mondayOffset(weekdayChar: string): number {
  const index = WEEKDAY_CHARS.indexOf(weekdayChar);
  return index === 7 ? 6 : index;
}

/** The given weekday in the Monday-based week of `today`, shifted by whole weeks. */
export function weekdayInWeek(today: CalendarDate, weekdayChar: string, weeksAhead: number): CalendarDate {
  return addDays(mondayOf(today), weeksAhead * 7 + mondayOffset(weekdayChar));
}
