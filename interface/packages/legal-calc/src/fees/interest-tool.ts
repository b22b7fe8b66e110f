import { waitingCard, type ResultCard } from '../card.ts';
import { daysBetween } from '../dates/arithmetic.ts';
import type { CalendarDate } from '../dates/calendar-date.ts';
import { formatCount, formatYuan, yuanText } from '../money/money.ts';
import { parseAmountInput } from '../readers/amount.ts';
import { parseDateInput } from '../readers/date-input.ts';
import { setValue, valueOf, type FormValues, type LocalTool } from '../tools/form.ts';
import { simpleInterest } from './interest.ts';
import { MAX_AMOUNT } from './limits.ts';

export const INTEREST_TYPES = ['普通利息', '迟延履行利息'] as const;

export interface RatePreset {
  readonly label: string;
  /** The text the rate field takes when the chip is picked. */
  readonly rateText: string;
  readonly rate: number;
}

// Illustrative quotations; the current one is not fetched.
export const RATE_PRESETS: readonly RatePreset[] = [
  { label: '1年期LPR 3.0%', rateText: '3.0', rate: 3 },
  { label: 'LPR×1.5 4.5%', rateText: '4.5', rate: 4.5 },
  { label: 'LPR×4 12%', rateText: '12', rate: 12 },
];

export const INTEREST_NOTE =
  '普通利息按单利估算：本金 × 年利率 × 天数 / 365，计头不计尾；民间借贷利率司法保护上限为 1 年期 LPR 的 4 倍。迟延履行期间加倍部分债务利息按日万分之一点七五（法释〔2014〕8 号）。计算结果仅供参考。';

const FILL_HINT = '填齐金额与起止日期后自动计算（单利，计头不计尾）';

/**
 * Delayed-performance interest has one calculator, the service's, which also takes part
 * payments and counts in fen as the execution ledger does; this tool points there.
 */
export const DELAYED_PERFORMANCE_CALCULATOR = 'delayed-performance';
const DELAYED_LABEL = '加倍部分债务利息';
const DELAYED_HINT = '迟延履行期间的债务利息在「迟延履行利息」计算器中计算：自履行期间届满次日起算，可逐笔录入分次履行。';

export interface InterestInputs {
  type: string;
  amount: string;
  rate: string;
  start: string;
  end: string;
}

const isDelayed = (type: string): boolean => type === INTEREST_TYPES[1];

/** The "利息计算" result for ordinary interest; days count the start day and not the end day. */
export function computeInterestCard(inputs: InterestInputs, today: CalendarDate): ResultCard {
  if (isDelayed(inputs.type)) return waitingCard(DELAYED_LABEL, DELAYED_HINT, INTEREST_NOTE);
  const label = '利息';
  const amount = parseAmountInput(inputs.amount);
  if (amount === null || amount <= 0) return waitingCard(label, FILL_HINT, INTEREST_NOTE);
  if (amount > MAX_AMOUNT) return waitingCard(label, '金额过大，请核对本金', INTEREST_NOTE);
  const start = parseDateInput(inputs.start, today);
  const end = parseDateInput(inputs.end, today);
  const days = start && end ? daysBetween(start, end) : 0;
  if (days <= 0) return waitingCard(label, FILL_HINT, INTEREST_NOTE);

  // The rate is read like an amount, so "万" would multiply it too.
  const rate = parseAmountInput(inputs.rate);
  if (rate === null || rate <= 0) return waitingCard(label, '填写有效的年利率（%）后自动计算', INTEREST_NOTE);
  const interest = simpleInterest(amount, rate, days);
  return {
    label,
    value: formatYuan(interest),
    prefix: '¥',
    chip: `${days} 天`,
    hint: `${yuanText(amount)} × ${formatCount(rate, 6)}% × ${days} 天 / 365`,
    rows: [{ label: '本息合计', value: yuanText(amount + interest) }],
    note: INTEREST_NOTE,
  };
}

/** The preset whose rate equals the rate field's numeric value, if any. */
export function chosenRatePreset(rateText: string): RatePreset | null {
  const rate = parseAmountInput(rateText);
  return RATE_PRESETS.find((preset) => preset.rate === rate) ?? null;
}

export const interestTool: LocalTool = {
  id: 'interest',
  name: '利息计算',
  description: '按年利率/LPR 计息 · 迟延履行利息',
  category: '财务计算',
  initialValues: () => ({ type: INTEREST_TYPES[0], amount: '', rate: '3.0', start: '', end: '' }),
  change(values: FormValues, key: string, value: string): FormValues {
    if (key === 'ratePreset') {
      const preset = RATE_PRESETS.find((p) => p.label === value);
      return preset ? setValue(values, 'rate', preset.rateText) : values;
    }
    return setValue(values, key, value);
  },
  view(values, today) {
    const type = valueOf(values, 'type');
    const typeChips = { type: 'chips', key: 'type', label: '利息类型', options: INTEREST_TYPES, chosen: type } as const;
    const card = computeInterestCard(
      { type, amount: valueOf(values, 'amount'), rate: valueOf(values, 'rate'), start: valueOf(values, 'start'), end: valueOf(values, 'end') },
      today,
    );
    if (isDelayed(type)) {
      return {
        kicker: '迟延履行期间',
        fields: [typeChips],
        card,
        pointer: { label: '打开「迟延履行利息」计算器', serverCalculator: DELAYED_PERFORMANCE_CALCULATOR },
      };
    }
    const rateText = valueOf(values, 'rate');
    return {
      kicker: '按年利率计息',
      fields: [
        typeChips,
        { type: 'input', key: 'amount', label: '本金', input: 'amount', placeholder: '100000 或 10万', prefix: '¥', suffix: '元' },
        { type: 'input', key: 'rate', label: '年利率', input: 'amount', placeholder: '3.0', suffix: '%' },
        {
          type: 'chips',
          key: 'ratePreset',
          label: '常用利率（LPR 为示意值，请以计算日当期公布的报价为准）',
          options: RATE_PRESETS.map((p) => p.label),
          chosen: chosenRatePreset(rateText)?.label ?? null,
        },
        { type: 'input', key: 'start', label: '起息日', input: 'date', placeholder: '2026-01-01', half: true },
        { type: 'input', key: 'end', label: '止息日', input: 'date', placeholder: '今天', half: true },
      ],
      card,
    };
  },
};
