import { toFen, yuan, type Yuan } from '../money/money.ts';

// Fees are worked out in fen times basis points, which stays a whole number well below
// 2^53 for any amount up to 10^12 yuan, so band edges never suffer from binary fractions.
const FEN_BP_PER_YUAN = 100 * 10_000;

/** Whole yuan from a fen × basis-point figure, halves upward. */
const wholeYuan = (fenBp: number): Yuan => yuan(Math.floor((fenBp + FEN_BP_PER_YUAN / 2) / FEN_BP_PER_YUAN));

/** amount × rate + constant, rounded to whole yuan. */
const linear = (amount: number, rateBp: number, constantYuan: number): Yuan =>
  wholeYuan(toFen(amount) * rateBp + constantYuan * FEN_BP_PER_YUAN);

interface Band {
  readonly bottom: number;
  readonly top: number;
  readonly rateBp: number;
}

// Marginal bands of the acceptance fee for property cases above the flat first 10,000 yuan.
const ACCEPTANCE_BANDS: readonly Band[] = [
  { bottom: 10_000, top: 100_000, rateBp: 250 },
  { bottom: 100_000, top: 200_000, rateBp: 200 },
  { bottom: 200_000, top: 500_000, rateBp: 150 },
  { bottom: 500_000, top: 1_000_000, rateBp: 100 },
  { bottom: 1_000_000, top: 2_000_000, rateBp: 90 },
  { bottom: 2_000_000, top: 5_000_000, rateBp: 80 },
  { bottom: 5_000_000, top: 10_000_000, rateBp: 70 },
  { bottom: 10_000_000, top: 20_000_000, rateBp: 60 },
  { bottom: 20_000_000, top: Infinity, rateBp: 50 },
];

/** Court acceptance fee of a property case, cumulative over the bands, in whole yuan. */
export function acceptanceFee(amount: number): Yuan {
  if (!(amount > 0)) return yuan(0);
  if (amount <= 10_000) return yuan(50);
  const amountFen = toFen(amount);
  let fenBp = 50 * FEN_BP_PER_YUAN;
  for (const band of ACCEPTANCE_BANDS) {
    const upper = Math.min(amountFen, band.top * 100);
    fenBp += (upper - band.bottom * 100) * band.rateBp;
    if (amountFen <= band.top * 100) break;
  }
  return wholeYuan(fenBp);
}

/** Preservation application fee: 30 for the first 1,000, 1 % up to 100,000, 0.5 % above, at most 5,000. */
export function preservationFee(amount: number): Yuan {
  if (!(amount > 0)) return yuan(0);
  if (amount <= 1_000) return yuan(30);
  if (amount <= 100_000) return linear(amount, 100, 20);
  return yuan(Math.min(5_000, linear(amount, 50, 520)));
}

/** Execution application fee: 50 for the first 10,000, then 1.5 %, 1 %, 0.5 % and 0.1 % by band. */
export function executionFee(amount: number): Yuan {
  if (!(amount > 0)) return yuan(0);
  if (amount <= 10_000) return yuan(50);
  if (amount <= 500_000) return linear(amount, 150, -100);
  if (amount <= 5_000_000) return linear(amount, 100, 2_400);
  if (amount <= 10_000_000) return linear(amount, 50, 27_400);
  return linear(amount, 10, 67_400);
}

/** Half of a whole-yuan fee, rounded to whole yuan (halves upward). */
export const halvedFee = (fee: Yuan): Yuan => yuan(Math.floor((fee + 1) / 2));
