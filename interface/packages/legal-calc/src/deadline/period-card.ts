import type { ResultCard, ResultRow } from '../card.ts';
import { waitingCard } from '../card.ts';
import type { CalendarDate } from '../dates/calendar-date.ts';
import { formatDate, weekdayLabel } from '../dates/format.ts';
import { STATUTORY_PERIODS, type StatutoryPeriod } from '../dates/periods.ts';
import { statutoryDue, type PeriodLength } from '../dates/statutory-due.ts';
import { parseDateInput } from '../readers/date-input.ts';
import { deferredChip, fixedPeriodRow, movingPeriodRow } from './holiday-row.ts';
import { remainingDaysLine } from './remaining.ts';

export const MAX_CUSTOM_DAYS = 36_500;

const ROLLING_SENTENCE =
  '届满日逢周末或法定节假日顺延至其后第一个工作日，调休上班日按工作日计（民事诉讼法第八十五条、民法典第二百零三条）；节假日表未覆盖的年份只按周末顺延，请人工核对。';
const FIXED_SENTENCE = '按自然日到期，不因节假日顺延（在押期间、查封冻结与名单期限均如此）。';
const CUSTOM_BASIS = '期间开始之日不算入、自次日起算（民诉法第八十五条）。';

export interface PeriodInputs {
  start: string;
  /** The chosen catalogue label; ignored while a custom day count is typed. */
  period: string;
  customDays: string;
}

/** A custom day count: a whole number from 1 to 36,500, else null. */
export function readCustomDays(text: string): number | null {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed)) return null;
  const days = Number(trimmed);
  return days >= 1 && days <= MAX_CUSTOM_DAYS ? days : null;
}

interface ChosenPeriod {
  readonly title: string;
  readonly length: PeriodLength;
  readonly roll: boolean;
  readonly note: string;
}

function choosePeriod(inputs: PeriodInputs): ChosenPeriod | 'invalid-custom' {
  if (inputs.customDays.trim() !== '') {
    const days = readCustomDays(inputs.customDays);
    if (days === null) return 'invalid-custom';
    return { title: `${days} 天`, length: { days }, roll: true, note: CUSTOM_BASIS + ROLLING_SENTENCE };
  }
  const entry: StatutoryPeriod = STATUTORY_PERIODS.find((p) => p.label === inputs.period) ?? STATUTORY_PERIODS[0]!;
  return {
    title: entry.label,
    length: entry.length,
    roll: entry.roll,
    note: `${entry.basis}：${entry.note}。` + (entry.roll ? ROLLING_SENTENCE : FIXED_SENTENCE),
  };
}

/** The "期间推算" result: the last day of a statutory or custom period. */
export function computePeriodCard(inputs: PeriodInputs, today: CalendarDate): ResultCard {
  const chosen = choosePeriod(inputs);
  if (chosen === 'invalid-custom') {
    return waitingCard('届满日', '自定义天数需为 1~36500 的整数', CUSTOM_BASIS + ROLLING_SENTENCE);
  }
  const label = `届满日 · ${chosen.title}`;
  const start = parseDateInput(inputs.start, today);
  if (start === null) {
    return waitingCard(label, '填写起算事件日后自动推算，支持「今天 / 下周一 / 7月26」', chosen.note);
  }
  const result = statutoryDue(start, chosen.length, chosen.roll ? 'defer' : 'keep');
  const holidayRow: ResultRow | null = chosen.roll ? movingPeriodRow(result) : fixedPeriodRow(result.raw);
  const chip = deferredChip(result);
  return {
    label,
    value: formatDate(result.due),
    suffix: weekdayLabel(result.due),
    ...(chip ? { chip } : {}),
    hint: remainingDaysLine(today, result.due, result.fallback),
    rows: holidayRow ? [holidayRow] : [],
    note: chosen.note,
  };
}
