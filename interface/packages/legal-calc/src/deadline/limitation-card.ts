import { waitingCard, type ResultCard } from '../card.ts';
import { addMonths, isWeekend } from '../dates/arithmetic.ts';
import type { CalendarDate } from '../dates/calendar-date.ts';
import { formatDate, weekdayLabel } from '../dates/format.ts';
import { LIMITATION_PERIODS } from '../dates/periods.ts';
import { parseDateInput } from '../readers/date-input.ts';
import { movingPeriodRow } from './holiday-row.ts';
import { remainingDaysLine } from './remaining.ts';

export const LIMITATION_NOTE =
  '依据民法典第一百八十八条：普通诉讼时效 3 年，自权利人知道或应当知道权利受损及义务人之日起算；自权利受损之日起超过 20 年的不予保护。本工具按「起算日在到期月的对应日」推算（自次日起算的读法会晚一天）；届满日不自动做周末/节假日顺延（民法典第二百零三条第二款）。时效中止、中断的影响未计入，结果仅供参考。';

export interface LimitationInputs {
  start: string;
  period: string;
}

/** The "诉讼时效" result: the corresponding day of the due month, never rolled. */
export function computeLimitationCard(inputs: LimitationInputs, today: CalendarDate): ResultCard {
  const period = LIMITATION_PERIODS.find((p) => p.label === inputs.period) ?? LIMITATION_PERIODS[0]!;
  const label = `时效届满日 · ${period.label}`;
  const start = parseDateInput(inputs.start, today);
  if (start === null) return waitingCard(label, '填写权利受损（或知道受损）之日后自动推算', LIMITATION_NOTE);
  const due = addMonths(start, period.months);
  // The date itself stays put; the row only says where the rest-day rule would move it.
  const holidayRow = movingPeriodRow(due);
  return {
    label,
    value: formatDate(due),
    suffix: weekdayLabel(due),
    ...(isWeekend(due) ? { chip: '届满日为周末，顺延请人工核对' } : {}),
    hint: remainingDaysLine(today, due),
    rows: holidayRow ? [holidayRow] : [],
    note: LIMITATION_NOTE,
  };
}
