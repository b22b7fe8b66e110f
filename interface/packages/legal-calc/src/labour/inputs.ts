import { parseAmountInput, parseNumberInput } from '../readers/amount.ts';

/** A required wage: a readable amount above zero, else null. */
export function readWage(text: string): number | null {
  const wage = parseAmountInput(text);
  return wage !== null && wage > 0 ? wage : null;
}

/** An optional amount counts only when it is a number above zero. */
export const readOptionalAmount = readWage;

/** A number field counts when it is a finite number ≥ 0; empty or unreadable is "not given". */
export const readCount = parseNumberInput;
