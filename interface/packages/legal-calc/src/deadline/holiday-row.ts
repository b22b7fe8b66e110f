import type { ResultRow } from '../card.ts';
import { sameDate, type CalendarDate } from '../dates/calendar-date.ts';
import { formatDate, weekdayLabel } from '../dates/format.ts';
import { dayStatus } from '../dates/holidays.ts';
import { restDaysFrom, type RestNotice } from '../dates/rest-days.ts';

const HOLIDAY = '法定节假日';
const MAKEUP = '调休上班日';

const dayText = (date: CalendarDate): string => `${formatDate(date)} ${weekdayLabel(date)}`;

const uncoveredRow = (year: number): ResultRow => ({ label: HOLIDAY, value: `节假日表未覆盖 ${year} 年，请人工核对` });

function movedRow(lastDay: CalendarDate, notice: RestNotice): ResultRow | null {
  if (notice === null) return null;
  switch (notice.kind) {
    case 'uncovered':
      return uncoveredRow(notice.year);
    case 'holiday': {
      const where = sameDate(notice.holiday, lastDay)
        ? `${formatDate(lastDay)} 逢${notice.festival}假期`
        : `${formatDate(lastDay)} 起为周末及${notice.festival}假期`;
      return { label: HOLIDAY, value: `${where}，依法顺延至 ${dayText(notice.firstWorkday)}` };
    }
    case 'makeupWorkday': {
      const end = sameDate(notice.day, lastDay) ? '依法届满日仍为该日' : '依法届满日为该日';
      return { label: MAKEUP, value: `${dayText(notice.day)}为${notice.festival}调休上班日，${end}` };
    }
  }
}

/**
 * The holiday line of a period whose last day moves off statutory rest days: names the
 * holiday and the first working day after it, or the worked weekend day the period
 * really ends on. `lastDay` is the end of the period before any weekend roll.
 */
export const movingPeriodRow = (lastDay: CalendarDate): ResultRow | null => movedRow(lastDay, restDaysFrom(lastDay));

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
