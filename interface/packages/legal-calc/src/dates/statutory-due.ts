import { addDays, addMonths, weekdayOf } from './arithmetic.ts';
import type { CalendarDate } from './calendar-date.ts';
import { formatDate, weekdayLabel } from './format.ts';
import { dayStatus, type DayStatus } from './holidays.ts';

export type PeriodLength = { readonly days: number } | { readonly months: number } | { readonly years: number };

/** A run of consecutive rest days of one kind that the last day passed over. */
export interface RestRun {
  readonly from: CalendarDate;
  readonly to: CalendarDate;
  /** "国庆节假期" or "周末". */
  readonly kind: string;
}

export interface StatutoryDue {
  /** The end of the period before any deferral. */
  readonly raw: CalendarDate;
  /** The last day after deferral over rest days. */
  readonly due: CalendarDate;
  /** The holiday table lacks a year that was checked: only weekends were considered. */
  readonly fallback: boolean;
  /** The years the table lacks among the days checked. */
  readonly uncoveredYears: readonly number[];
  /** Rest days passed over, in order. */
  readonly runs: readonly RestRun[];
  /** The last day is a weekend day worked in exchange for a festival's bridge days. */
  readonly makeupWorkday: string | null;
  /** A period that keeps its last day (custody) ends on this rest day ("国庆节假期", "周六"). */
  readonly keptRestDay: string | null;
}

/** Whether a last day on a rest day moves; custody periods keep it (刑事诉讼法 第一百零五条). */
export type RestDayRule = 'defer' | 'keep';

export const periodEnd = (start: CalendarDate, length: PeriodLength): CalendarDate =>
  'days' in length ? addDays(start, length.days) : addMonths(start, 'months' in length ? length.months : length.years * 12);

/** A day's status; outside the table only the weekend rule is known. */
const statusOf = (date: CalendarDate): { status: DayStatus; covered: boolean } => {
  const status = dayStatus(date);
  if (status !== null) return { status, covered: true };
  const weekday = weekdayOf(date);
  return { status: { kind: weekday === 0 || weekday === 6 ? 'weekend' : 'workday' }, covered: false };
};

const isRest = (status: DayStatus): boolean => status.kind === 'holiday' || status.kind === 'weekend';
const restKind = (status: DayStatus): string => (status.kind === 'holiday' ? `${status.festival}假期` : '周末');

/**
 * The first working day from `lastDay` on, as 民法典 第二百零三条 and 民事诉讼法 第八十五条
 * move a last day that is a statutory rest day. A weekend day the State Council made a
 * working day is a working day. Years beyond the holiday table get the weekend rule only.
 */
export function deferOverRestDays(lastDay: CalendarDate): StatutoryDue {
  const uncovered: number[] = [];
  const note = (date: CalendarDate, covered: boolean) => {
    if (!covered && uncovered[uncovered.length - 1] !== date.y) uncovered.push(date.y);
  };
  const runs: { from: CalendarDate; to: CalendarDate; kind: string }[] = [];
  let day = lastDay;
  let current = statusOf(day);
  const makeupWorkday = current.status.kind === 'makeupWorkday' ? current.status.festival : null;
  while (isRest(current.status)) {
    note(day, current.covered);
    const kind = restKind(current.status);
    const last = runs[runs.length - 1];
    if (last !== undefined && last.kind === kind) last.to = day;
    else runs.push({ from: day, to: day, kind });
    day = addDays(day, 1);
    current = statusOf(day);
  }
  note(day, current.covered);
  return { raw: lastDay, due: day, fallback: uncovered.length > 0, uncoveredYears: uncovered, runs, makeupWorkday, keptRestDay: null };
}

/** The last day of a period counted from `start` (the start day itself is not counted). */
export function statutoryDue(start: CalendarDate, length: PeriodLength, rule: RestDayRule = 'defer'): StatutoryDue {
  const raw = periodEnd(start, length);
  if (rule === 'defer') return deferOverRestDays(raw);
  const { status } = statusOf(raw);
  const keptRestDay = !isRest(status) ? null : status.kind === 'holiday' ? restKind(status) : weekdayLabel(raw);
  return { raw, due: raw, fallback: false, uncoveredYears: [], runs: [], makeupWorkday: null, keptRestDay };
}

/** The deferral in words, as the service's trace gives it; empty when nothing needs saying. */
export function deferralReason(result: StatutoryDue): string {
  if (result.keptRestDay !== null) return `${formatDate(result.raw)} 为${result.keptRestDay}，本期间至期满之日为止，不因节假日延长`;
  if (result.makeupWorkday !== null) {
    return `${formatDate(result.raw)} ${weekdayLabel(result.raw)}为${result.makeupWorkday}调休上班日，按工作日计算，不顺延`;
  }
  const runText = ({ from, to, kind }: RestRun): string => {
    if (formatDate(from) !== formatDate(to)) return `${formatDate(from)} 至 ${formatDate(to)} 为${kind}`;
    return `${formatDate(from)} 为${kind === '周末' ? weekdayLabel(from) : kind}`;
  };
  let text = result.runs.map(runText).join('，');
  if (result.runs.length > 0) text += `，顺延至其后第一个工作日 ${formatDate(result.due)} ${weekdayLabel(result.due)}`;
  if (result.fallback) {
    const years = result.uncoveredYears.map((y) => `${y} 年`).join('、');
    text += `${text ? '；' : ''}${years}的节假日安排不在节假日表内，未核对节假日，只按周末顺延，请人工核对`;
  }
  return text;
}
