import { daysBetween } from '../dates/arithmetic.ts';
import type { CalendarDate } from '../dates/calendar-date.ts';

/**
 * How far the due date lies from today. `unchecked` says the holidays of the due date's
 * year could not be checked, which the lawyer must then do by hand.
 */
export function remainingDaysLine(today: CalendarDate, due: CalendarDate, unchecked: boolean): string {
  const days = daysBetween(today, due);
  if (days < 0) return `已届满 ${-days} 天`;
  return unchecked ? `距今剩余 ${days} 天，法定节假日请人工核对` : `距今剩余 ${days} 天`;
}
