import { daysBetween, makeDate, todayLocal, type CalendarDate } from '@tavio/legal-calc';

// Day counts and the short date texts that lists and badges show.

/** The calendar date in the first ten characters (YYYY-MM-DD) of an ISO text, or null. */
export function isoDate(text: unknown): CalendarDate | null {
  if (typeof text !== 'string') return null;
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(text);
  if (!match) return null;
  return makeDate(Number(match[1]), Number(match[2]), Number(match[3]));
}

/** Whole calendar days from today to the date of `text`; negative when past; null without a date. */
export function dayCount(text: unknown, today: CalendarDate = todayLocal()): number | null {
  const date = isoDate(text);
  return date ? daysBetween(today, date) : null;
}

/** "9月10日": month and day without leading zeros; empty without a date. */
export function shortDate(text: unknown): string {
  const date = isoDate(text);
  return date ? `${date.m}月${date.d}日` : '';
}

/** "9月10日 08:05" in local time, for instants such as a deletion time. */
export function shortDateTime(text: unknown): string {
  if (typeof text !== 'string') return '';
  const when = new Date(text);
  if (Number.isNaN(when.getTime())) return '';
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${when.getMonth() + 1}月${when.getDate()}日 ${pad(when.getHours())}:${pad(when.getMinutes())}`;
}

/** "待确认" without a day count, "已逾期 N 天" when past, else "D-N". */
export function dueLabel(days: number | null): string {
  if (days === null) return '待确认';
  if (days < 0) return `已逾期 ${-days} 天`;
  return `D-${days}`;
}
