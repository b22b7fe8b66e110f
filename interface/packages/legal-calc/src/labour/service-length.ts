import { addDays, addMonths, daysBetween } from '../dates/arithmetic.ts';
import { compareDates, type CalendarDate } from '../dates/calendar-date.ts';

export interface ServiceLength {
  readonly years: number;
  readonly months: number;
  readonly days: number;
  readonly totalMonths: number;
}

const ZERO: ServiceLength = { years: 0, months: 0, days: 0, totalMonths: 0 };

/** Length of service from start to end, both days included, as whole months plus days. */
export function serviceLength(start: CalendarDate, end: CalendarDate): ServiceLength {
  const stop = addDays(end, 1);
  if (compareDates(stop, start) <= 0) return ZERO;
  // Start from the month difference and step back while that many months overshoot the stop.
  let n = (stop.y - start.y) * 12 + (stop.m - start.m);
  while (n > 0 && compareDates(addMonths(start, n), stop) > 0) n -= 1;
  const days = daysBetween(addMonths(start, n), stop);
  return { years: Math.floor(n / 12), months: n % 12, days, totalMonths: n };
}

export const isZeroLength = (length: ServiceLength): boolean => length.totalMonths === 0 && length.days === 0;

/** Months of pay per the service length: a part year of six months or more counts as a year, less as half. */
export function severanceFactor({ years, months, days }: ServiceLength): number {
  if (months > 0 || days > 0) return months >= 6 ? years + 1 : years + 0.5;
  return years;
}
