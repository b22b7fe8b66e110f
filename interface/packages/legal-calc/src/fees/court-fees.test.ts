import { describe, expect, it } from 'vitest';
import { acceptanceFee, executionFee, halvedFee, preservationFee } from './court-fees.ts';
import { simpleInterest } from './interest.ts';

describe('acceptanceFee', () => {
  it.each<[number, number]>([
    [0, 0],
    [-5, 0],
    [1, 50],
    [10_000, 50],
    [10_020, 51], // 50.5 rounds up
    [10_019.99, 50],
    [100_000, 2300],
    [200_000, 4300],
    [500_000, 8800],
    [1_000_000, 13_800],
    [2_000_000, 22_800],
    [5_000_000, 46_800],
    [10_000_000, 81_800],
    [20_000_000, 141_800],
    [20_000_001, 141_800], // the extra 0.005 yuan is rounded away
    [20_000_100, 141_801], // 0.5 yuan rounds up
    [1_000_000_000_000, 5_000_041_800],
  ])('%d → %d', (amount, fee) => {
    expect(acceptanceFee(amount)).toBe(fee);
  });

  it('never falls when the amount grows across a band edge', () => {
    const edges = [10_000, 100_000, 200_000, 500_000, 1_000_000, 2_000_000, 5_000_000, 10_000_000, 20_000_000];
    for (const edge of edges) {
      expect(acceptanceFee(edge + 0.01)).toBeGreaterThanOrEqual(acceptanceFee(edge));
      expect(acceptanceFee(edge - 0.01)).toBeLessThanOrEqual(acceptanceFee(edge));
    }
  });

  it('halves to whole yuan, rounding the half upward', () => {
    expect([halvedFee(acceptanceFee(500_000)), halvedFee(acceptanceFee(10_020))]).toEqual([4400, 26]);
  });
});

describe('preservationFee', () => {
  it.each<[number, number]>([
    [0, 0],
    [1000, 30],
    [1000.01, 30],
    [1050, 31], // 30.5 rounds up
    [100_000, 1020],
    [100_001, 1020],
    [100_100, 1021], // 500.5 + 520 rounds up
    [895_800, 4999],
    [895_900, 5000], // 4,999.5 rounds up to the cap
    [896_000, 5000],
    [1_000_000, 5000], // uncapped it would be 5,520
  ])('%d → %d', (amount, fee) => {
    expect(preservationFee(amount)).toBe(fee);
  });
});

describe('executionFee', () => {
  it.each<[number, number]>([
    [0, 0],
    [10_000, 50],
    [10_001, 50],
    [500_000, 7400],
    [500_001, 7400],
    [5_000_000, 52_400],
    [10_000_000, 77_400],
    [20_000_000, 87_400],
  ])('%d → %d', (amount, fee) => {
    expect(executionFee(amount)).toBe(fee);
  });
});

describe('interest', () => {
  it('charges simple interest per 365 days', () => {
    expect(simpleInterest(100_000, 3, 364)).toBeCloseTo(2991.7808, 4);
  });

  it.each<[number, number, number]>([
    [0, 3, 10],
    [100, 0, 10],
    [100, 3, 0],
    [-100, 3, 10],
  ])('is zero when an input is not positive (%d, %d%%, %d days)', (principal, rate, days) => {
    expect(simpleInterest(principal, rate, days)).toBe(0);
  });
});
