import packageTable from 'chinese-days/dist/chinese-days.json';
import { formatDate } from './format.ts';
import type { CalendarDate } from './calendar-date.ts';
import { isWeekend } from './arithmetic.ts';

/**
 * How the State Council's holiday arrangement treats one day.
 * - holiday: a public holiday (rest day) of the named festival;
 * - makeupWorkday: a weekend day worked in exchange for a festival's bridge days;
 * - weekend / workday: an ordinary Saturday or Sunday / an ordinary working day.
 */
export type DayStatus =
  | { readonly kind: 'holiday'; readonly festival: string }
  | { readonly kind: 'makeupWorkday'; readonly festival: string }
  | { readonly kind: 'weekend' }
  | { readonly kind: 'workday' };

type FestivalByDay = ReadonlyMap<string, string>;

// The package's own date helpers read text dates as UTC but answer in local fields,
// which moves every day back by one west of Greenwich; its published table of
// "YYYY-MM-DD" keys needs no Date at all, so it is read directly.
// Values look like "National Day,国庆节,3": the second field is the Chinese name.
function readFestivals(section: unknown): FestivalByDay {
  const byDay = new Map<string, string>();
  if (typeof section !== 'object' || section === null) return byDay;
  for (const [day, value] of Object.entries(section)) {
    if (!/^\d{4}-\d{2}-\d{2}$/.test(day) || typeof value !== 'string') continue;
    const name = value.split(',')[1]?.trim();
    if (name) byDay.set(day, fullFestivalName(name));
  }
  return byDay;
}

const SHORT_NAMES: Readonly<Record<string, string>> = { 清明: '清明节', 端午: '端午节', 中秋: '中秋节' };
const fullFestivalName = (name: string): string => SHORT_NAMES[name] ?? name;

const table: unknown = packageTable;
const section = (key: string): unknown =>
  typeof table === 'object' && table !== null ? (table as Record<string, unknown>)[key] : undefined;

const HOLIDAYS = readFestivals(section('holidays'));
const MAKEUP_WORKDAYS = readFestivals(section('workdays'));
const COVERED_YEARS: ReadonlySet<number> = new Set([...HOLIDAYS.keys()].map((day) => Number(day.slice(0, 4))));

/** Whether the holiday table holds that year's arrangement. */
export const holidayYearCovered = (year: number): boolean => COVERED_YEARS.has(year);

/** The years the holiday table covers, ascending. */
export const coveredHolidayYears = (): number[] => [...COVERED_YEARS].sort((a, b) => a - b);

/** The whole table as the service keeps it: day → festival, for holidays and worked weekend days. */
export function holidayTable(): { holidays: Record<string, string>; workdays: Record<string, string> } {
  const sorted = (days: FestivalByDay) => Object.fromEntries([...days].sort(([a], [b]) => (a < b ? -1 : 1)));
  return { holidays: sorted(HOLIDAYS), workdays: sorted(MAKEUP_WORKDAYS) };
}

/** The day's status, or null when the table does not cover its year. */
export function dayStatus(date: CalendarDate): DayStatus | null {
  if (!holidayYearCovered(date.y)) return null;
  const key = formatDate(date);
  const holiday = HOLIDAYS.get(key);
  if (holiday !== undefined) return { kind: 'holiday', festival: holiday };
  const makeup = MAKEUP_WORKDAYS.get(key);
  if (makeup !== undefined) return { kind: 'makeupWorkday', festival: makeup };
  return isWeekend(date) ? { kind: 'weekend' } : { kind: 'workday' };
}
