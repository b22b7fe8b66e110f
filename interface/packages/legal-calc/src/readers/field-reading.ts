import type { CalendarDate } from '../dates/calendar-date.ts';
import { formatDate, weekdayLabel } from '../dates/format.ts';
import { yuanText } from '../money/money.ts';
import { parseAmountInput, parseNumberInput } from './amount.ts';
import { parseDateInput } from './date-input.ts';

export type FieldInput = 'amount' | 'number' | 'date';

/**
 * What a typed field reads as, shown under the field while the user types: nothing for an
 * empty field, the value as understood when the text was not already written that way
 * ("壹万伍仟元整" → "¥ 15,000", "2019年3月5日" → "2019-03-05 周二"), or why it was refused.
 */
export type FieldReading =
  | { readonly state: 'empty' }
  | { readonly state: 'read'; readonly shown: string | null }
  | { readonly state: 'refused'; readonly message: string };

export const UNREADABLE_TEXTS: Readonly<Record<FieldInput, string>> = {
  amount: '无法识别为金额，可写 150000、15万 或 壹拾伍万元整',
  number: '须为不小于 0 的数字',
  date: '无法识别为日期，可写 2025-9-18、2025年9月18日、20250918 或 今天',
};

const PLAIN_AMOUNT = /^[\d.,，\s]+$/;

export function readField(input: FieldInput, text: string, today: CalendarDate): FieldReading {
  const trimmed = text.trim();
  if (trimmed === '') return { state: 'empty' };
  const refused = { state: 'refused', message: UNREADABLE_TEXTS[input] } as const;
  switch (input) {
    case 'amount': {
      const amount = parseAmountInput(trimmed);
      if (amount === null) return refused;
      return { state: 'read', shown: PLAIN_AMOUNT.test(trimmed) ? null : yuanText(amount) };
    }
    case 'number':
      return parseNumberInput(trimmed) === null ? refused : { state: 'read', shown: null };
    case 'date': {
      const date = parseDateInput(trimmed, today);
      if (date === null) return refused;
      const iso = formatDate(date);
      return { state: 'read', shown: trimmed === iso ? weekdayLabel(date) : `${iso} ${weekdayLabel(date)}` };
    }
  }
}
