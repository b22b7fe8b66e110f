import { addDays } from './arithmetic.ts';
import type { CalendarDate } from './calendar-date.ts';
import { dayStatus } from './holidays.ts';

/**
 * What the holiday arrangement says about a last day. A period whose last day is a
 * statutory rest day ends on the first working day after the rest days; a weekend
 * day worked in exchange for bridge days is not a rest day.
 * - holiday: the rest days starting at the date include a public holiday (the first
 *   one is `holiday`); the period would end on `firstWorkday`;
 * - makeupWorkday: the date, or the first day after its weekend, is such a worked
 *   weekend day (`day`);
 * - uncovered: the table holds no arrangement for `year`;
 * - null: ordinary working day or ordinary weekend.
 */
export type RestNotice =
  | { readonly kind: 'holiday'; readonly holiday: CalendarDate; readonly festival: string; readonly firstWorkday: CalendarDate }
  | { readonly kind: 'makeupWorkday'; readonly day: CalendarDate; readonly festival: string }
  | { readonly kind: 'uncovered'; readonly year: number }
  | null;

/** Follows the rest days that start at `date` to the first working day. */
export function restDaysFrom(date: CalendarDate): RestNotice {
  let firstHoliday: { day: CalendarDate; festival: string } | null = null;
  for (let day = date; ; day = addDays(day, 1)) {
    const status = dayStatus(day);
    if (status === null) return { kind: 'uncovered', year: day.y };
    if (status.kind === 'holiday') {
      firstHoliday ??= { day, festival: status.festival };
      continue;
    }
    if (status.kind === 'weekend') continue;
    if (firstHoliday !== null) {
      return { kind: 'holiday', holiday: firstHoliday.day, festival: firstHoliday.festival, firstWorkday: day };
    }
    if (status.kind === 'makeupWorkday') return { kind: 'makeupWorkday', day, festival: status.festival };
    return null;
  }
}
