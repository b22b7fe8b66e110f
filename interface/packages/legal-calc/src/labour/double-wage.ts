import { waitingCard, type ResultCard } from '../card.ts';
import { addDays, addMonths, daysBetween } from '../dates/arithmetic.ts';
import { compareDates, type CalendarDate } from '../dates/calendar-date.ts';
import { formatDate } from '../dates/format.ts';
import { formatCount, formatFen, roundHalfUp, toFen } from '../money/money.ts';
import { parseDateInput } from '../readers/date-input.ts';
import { readWage } from './inputs.ts';

export const DOUBLE_WAGE_NOTE =
  '依据《劳动合同法》第八十二条、《实施条例》第六条、第七条：用人单位自用工之日起超过一个月不满一年未订立书面劳动合同的，应向劳动者每月支付二倍工资，起算自用工之日起满一个月的次日，止于补订书面劳动合同的前一日，最长至满一年的前一日（共 11 个月）；满一年仍未订立的视为已订立无固定期限劳动合同。本工具算的是差额（额外一倍）部分，不足月按当月日历天数折算。仲裁时效一年、逐月起算，请结合主张时间核对。';

const LABEL = '二倍工资差额';

export interface DoubleWageInputs {
  start: string;
  until: string;
  wage: string;
}

/** Claimable months from `from` (a month after the start) up to `end`, to two decimals. */
export function doubleWageMonths(start: CalendarDate, end: CalendarDate): number {
  // Whole months are counted from `from` (start + 1 month); the rest of the last,
  // partial month is weighed by that month's own calendar days.
  let whole = 0;
  while (compareDates(addMonths(start, whole + 2), end) <= 0) whole += 1;
  const monthStart = addMonths(start, whole + 1);
  const monthEnd = addMonths(start, whole + 2);
  return roundHalfUp(whole + daysBetween(monthStart, end) / daysBetween(monthStart, monthEnd), 2);
}

/** The extra wage owed for working without a written contract, at most 11 months. */
export function computeDoubleWageCard(inputs: DoubleWageInputs, today: CalendarDate): ResultCard {
  const start = parseDateInput(inputs.start, today);
  const until = parseDateInput(inputs.until, today);
  const wage = readWage(inputs.wage);
  if (start === null || until === null || wage === null) {
    return waitingCard(LABEL, '填写用工之日、补签日与月工资后自动计算', DOUBLE_WAGE_NOTE);
  }
  const from = addMonths(start, 1);
  const yearEnd = addMonths(start, 12);
  const openEnded = compareDates(until, yearEnd) >= 0;
  const end = openEnded ? yearEnd : until;
  if (compareDates(end, from) <= 0) return waitingCard(LABEL, '用工未满一个月即补签，不产生二倍工资', DOUBLE_WAGE_NOTE);

  const months = doubleWageMonths(start, end);
  const amount = toFen(wage * months);
  const to = addDays(end, -1);
  return {
    label: LABEL,
    value: formatFen(amount),
    prefix: '¥',
    ...(openEnded ? { chip: '视为无固定期限合同' } : {}),
    hint: `${formatDate(from)} 至 ${formatDate(to)}，共 ${formatCount(months)} 个月`,
    rows: [
      { label: '起算日（满一个月次日）', value: formatDate(from) },
      { label: openEnded ? '截止日（满一年前一日）' : '截止日（补签前一日）', value: formatDate(to) },
      { label: '可主张月数', value: `${formatCount(months)} 个月` },
    ],
    note: DOUBLE_WAGE_NOTE,
  };
}
