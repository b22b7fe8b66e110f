import { describe, expect, it } from 'vitest';
import { durationText, fenOf, fenOfText, moneyText, sumFen, yuanTextOfFen } from './money';

describe('money of the ledger and the records', () => {
  it.each([
    [0.1, 10],
    [0.29, 29],
    [1234.56, 123456],
    [19999999.99, 1999999999],
    ['12.3', 1230],
    [null, null],
    [Number.NaN, null],
  ])('fenOf(%j) = %j', (value, fen) => {
    expect(fenOf(value)).toBe(fen);
  });

  it.each([
    ['5000', 500000],
    [' 1,234.5 ', 123450],
    ['0.07', 7],
    ['0', 0],
    ['1.234', null],
    ['-5', null],
    ['1e3', null],
    ['', null],
    ['五千', null],
  ])('typed %j is %j fen', (typed, fen) => {
    expect(fenOfText(typed)).toBe(fen);
  });

  it('shows two decimals with thousands separators and sums without drift', () => {
    expect(moneyText(1234567.8)).toBe('¥ 1,234,567.80');
    expect(moneyText(0)).toBe('¥ 0.00');
    // 0.1 + 0.2 in floating point is 0.30000000000000004; in fen it is 30.
    expect(sumFen(0.1, 0.2)).toBe(30);
    expect([yuanTextOfFen(123456), yuanTextOfFen(500), yuanTextOfFen(7)]).toEqual(['1234.56', '5', '0.07']);
  });

  it.each([
    [0, '0 分钟'],
    [null, '0 分钟'],
    [45, '45 分钟'],
    [90, '1 小时 30 分'],
    [120, '2 小时'],
  ])('duration of %j minutes is %s', (minutes, expected) => {
    expect(durationText(minutes)).toBe(expected);
  });
});
