import { weekdayOf } from './arithmetic.ts';
import type { CalendarDate } from './calendar-date.ts';

const pad = (value: number, width: number): string => String(value).padStart(width, '0');

/** "YYYY-MM-DD". */
export const formatDate = ({ y, m, d }: CalendarDate): string => `${pad(y, 4)}-${pad(m, 2)}-${pad(d, 2)}`;

const WEEKDAY_NAMES = '日一二三四五六';

/** "周日" … "周六". */
export const weekdayLabel = (date: CalendarDate): string => '周' + WEEKDAY_NAMES.charAt(weekdayOf(date));
