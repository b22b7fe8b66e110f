import type { ResultRow } from '../card.ts';
import { sameDate, type CalendarDate } from '../dates/calendar-date.ts';
import { formatDate, weekdayLabel } from '../dates/format.ts';
import { dayStatus } from '../dates/holidays.ts';
import type { StatutoryDue } from '../dates/statutory-due.ts';

const HOLIDAY = '法定节假日';
const MAKEUP = '调休上班日';

const dayText = (date: CalendarDate): string => `${formatDate(date)} ${weekdayLabel(date)}`;
const uncoveredRow = (year: number): ResultRow => ({ label: HOLIDAY, value: `节假日表未覆盖 ${year} 年，请人工核对` });

/**
 * The holiday line of a period whose last day moves off statutory rest days: names the
 * holiday the period was deferred over, or the worked weekend day it really ends on.
 */
export function movingPeriodRow(result: StatutoryDue): ResultRow | null {
  const uncoveredYear = result.uncoveredYears[0];
  if (uncoveredYear !== undefined) return uncoveredRow(uncoveredYear);
  if (result.makeupWorkday !== null) {
    return { label: MAKEUP, value: `${dayText(result.raw)}为${result.makeupWorkday}调休上班日，依法届满日仍为该日` };
  }
  const holiday = result.runs.find((run) => run.kind !== '周末');
  if (holiday !== undefined) {
    const festival = holiday.kind.replace(/假期$/, '');
    const where = sameDate(holiday.from, result.raw)
      ? `${formatDate(result.raw)} 逢${festival}假期`
      : `${formatDate(result.raw)} 起为周末及${festival}假期`;
    return { label: HOLIDAY, value: `${where}，依法顺延至 ${dayText(result.due)}` };
  }
  const landing = dayStatus(result.due);
  if (result.runs.length > 0 && landing?.kind === 'makeupWorkday') {
    return { label: MAKEUP, value: `${dayText(result.due)}为${landing.festival}调休上班日，依法届满日为该日` };
  }
  return null;
}

/** The holiday line of a period that ends on its calendar day whatever that day is. */
export function fixedPeriodRow(lastDay: CalendarDate): ResultRow | null {
  const status = dayStatus(lastDay);
  if (status === null) return uncoveredRow(lastDay.y);
  if (status.kind === 'holiday') {
    return { label: HOLIDAY, value: `${formatDate(lastDay)} 逢${status.festival}假期，本期间不因节假日顺延` };
  }
  if (status.kind === 'makeupWorkday') {
    return { label: MAKEUP, value: `${dayText(lastDay)}为${status.festival}调休上班日` };
  }
  return null;
}

/** The flag beside a deferred last day. */
export function deferredChip(result: StatutoryDue): string | undefined {
  if (sameDate(result.raw, result.due)) return undefined;
  return result.runs.some((run) => run.kind !== '周末') ? '节假日已顺延' : '周末已顺延';
}
