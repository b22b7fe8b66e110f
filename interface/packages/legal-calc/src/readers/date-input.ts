import { addDays } from '../dates/arithmetic.ts';
import { makeDate, type CalendarDate } from '../dates/calendar-date.ts';
import { weekdayInWeek } from './weekday-words.ts';

const RELATIVE_DAYS: Readonly<Record<string, number>> = {
  今天: 0, 今日: 0, 明天: 1, 明日: 1, 后天: 2, 昨天: -1, 昨日: -1, 前天: -2,
};

const WEEK_WORD = /^(本|这|下)周([一二三四五六日天])$/;
const FULL_DATE = /^(\d{4})-(\d{1,2})-(\d{1,2})$/;
const COMPACT_DATE = /^(\d{4})(\d{2})(\d{2})$/;
const MONTH_DAY = /^(\d{1,2})-(\d{1,2})$/;

/**
 * Reads a calculator date field: "今天", "下周一", "7月26", "2026.8.2", "20260802" …
 * A date that does not exist gives null, as does anything unreadable.
 */
export function parseDateInput(text: string, today: CalendarDate): CalendarDate | null {
  const trimmed = text.trim();
  if (trimmed === '') return null;

  const offset = RELATIVE_DAYS[trimmed];
  if (offset !== undefined) return addDays(today, offset);

  const week = WEEK_WORD.exec(trimmed);
  if (week) return weekdayInWeek(today, week[2]!, week[1] === '下' ? 1 : 0);

  const normalized = trimmed.replace(/[./年月]/g, '-').replace(/[日号]$/, '');
  const full = FULL_DATE.exec(normalized) ?? COMPACT_DATE.exec(normalized);
  if (full) return makeDate(Number(full[1]), Number(full[2]), Number(full[3]));
  const monthDay = MONTH_DAY.exec(normalized);
  if (monthDay) return makeDate(today.y, Number(monthDay[1]), Number(monthDay[2]));
  return null;
}
