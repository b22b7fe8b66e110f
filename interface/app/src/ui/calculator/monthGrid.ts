import { daysInMonth, makeDate, weekdayOf, type CalendarDate } from '@tavio/legal-calc';

/** Day names in the order the week is shown: Monday first. */
export const WEEK_DAY_NAMES = ['一', '二', '三', '四', '五', '六', '日'] as const;

/** One shown month, as weeks of seven cells (null outside the month), Monday first. */
export function monthGrid(year: number, month: number): (CalendarDate | null)[][] {
  // Sunday-first weekdays (0 = Sunday) shifted so that Monday is the first column.
  const offset = (weekdayOf(makeDate(year, month, 1)!) + 6) % 7;
  const cells: (CalendarDate | null)[] = Array.from({ length: offset }, () => null);
  for (let day = 1; day <= daysInMonth(year, month); day += 1) cells.push({ y: year, m: month, d: day });
  while (cells.length % 7 !== 0) cells.push(null);
  const weeks: (CalendarDate | null)[][] = [];
  for (let i = 0; i < cells.length; i += 7) weeks.push(cells.slice(i, i + 7));
  return weeks;
}

/** The month before or after (by `step` months), as year and month. */
export function shiftMonth(year: number, month: number, step: number): { year: number; month: number } {
  const index = year * 12 + (month - 1) + step;
  return { year: Math.floor(index / 12), month: (index % 12) + 1 };
}

export const chineseDateText = ({ y, m, d }: CalendarDate): string => `${y}年${m}月${d}日`;
