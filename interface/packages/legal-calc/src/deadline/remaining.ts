import { daysBetween } from '../dates/arithmetic.ts';
import type { CalendarDate } from '../dates/calendar-date.ts';

/** How far the due date lies from today. */
export function remainingDaysLine(today: CalendarDate, due: CalendarDate): string {
  const days = daysBetween(today, due);
  return days < 0 ? `已届满 ${-days} 天` : `距今剩余 ${days} 天，法定节假日请人工核对`;
}
