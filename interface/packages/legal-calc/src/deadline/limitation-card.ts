import { waitingCard, type ResultCard } from '../card.ts';
import type { CalendarDate } from '../dates/calendar-date.ts';
import { formatDate, weekdayLabel } from '../dates/format.ts';
import { LIMITATION_PERIODS } from '../dates/periods.ts';
import { statutoryDue } from '../dates/statutory-due.ts';
import { parseDateInput } from '../readers/date-input.ts';
import { deferredChip, movingPeriodRow } from './holiday-row.ts';
import { remainingDaysLine } from './remaining.ts';

export const LIMITATION_NOTE =
  '依据民法典第一百八十八条：普通诉讼时效 3 年，自权利人知道或应当知道权利受损及义务人之日起算；自权利受损之日起超过 20 年的不予保护。本工具按「起算日在到期月的对应日」推算（自次日起算的读法会晚一天）；届满日是法定休假日（周末或法定节假日）的，以休假日结束的次日为届满日，调休上班日照常计算（民法典第二百零三条第一款）；节假日表未覆盖的年份只按周末顺延，请人工核对。时效中止、中断的影响未计入，结果仅供参考。';

export interface LimitationInputs {
  start: string;
  period: string;
}

/** The "诉讼时效" result: the corresponding day of the due month, moved off statutory rest days. */
export function computeLimitationCard(inputs: LimitationInputs, today: CalendarDate): ResultCard {
  const period = LIMITATION_PERIODS.find((p) => p.label === inputs.period) ?? LIMITATION_PERIODS[0]!;
  const label = `时效届满日 · ${period.label}`;
  const start = parseDateInput(inputs.start, today);
  if (start === null) return waitingCard(label, '填写权利受损（或知道受损）之日后自动推算', LIMITATION_NOTE);
  const result = statutoryDue(start, { months: period.months });
  const holidayRow = movingPeriodRow(result);
  const chip = deferredChip(result);
  return {
    label,
    value: formatDate(result.due),
    suffix: weekdayLabel(result.due),
    ...(chip ? { chip } : {}),
    hint: remainingDaysLine(today, result.due, result.fallback),
    rows: holidayRow ? [holidayRow] : [],
    note: LIMITATION_NOTE,
  };
}
