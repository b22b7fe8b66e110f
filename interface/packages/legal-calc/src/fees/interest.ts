import { yuan, type Yuan } from '../money/money.ts';

/** Simple interest P × r% × d / 365; 0 when any input is not positive. Not rounded. */
export function simpleInterest(principal: number, annualRatePercent: number, days: number): Yuan {
  if (!(principal > 0 && annualRatePercent > 0 && days > 0)) return yuan(0);
  return yuan((((principal * annualRatePercent) / 100) * days) / 365);
}
