import { describe, expect, it } from 'vitest';
import { formatCount, formatYuan, roundHalfUp, toFen } from './money.ts';

describe('money formatting', () => {
  it.each<[number, string]>([
    [1234.5, '1,234.50'],
    [2300, '2,300'],
    [0, '0'],
    [0.1 + 0.2, '0.30'],
    [999.999, '1,000'],
    [1_000_000_000_000, '1,000,000,000,000'],
    [2991.780821917808, '2,991.78'],
    // Halves go upward even where binary floating point stores them a hair below.
    [1.005, '1.01'],
    [1.015, '1.02'],
    [0.125, '0.13'],
  ])('%s → %s', (amount, text) => {
    expect(formatYuan(amount)).toBe(text);
  });

  it('rounds halves upward to whole fen and whole yuan', () => {
    expect(toFen(8.675)).toBe(868);
    expect(toFen(100.5 / 100)).toBe(101);
    expect(roundHalfUp(4400.5)).toBe(4401);
    expect(roundHalfUp(1.475, 2)).toBe(1.48);
  });

  it('writes counts without trailing zeros', () => {
    expect([formatCount(6.5), formatCount(11), formatCount(1.4839)]).toEqual(['6.5', '11', '1.48']);
  });
});
