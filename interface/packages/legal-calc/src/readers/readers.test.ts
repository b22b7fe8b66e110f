import { describe, expect, it } from 'vitest';
import { formatDate } from '../dates/format.ts';
import type { CalendarDate } from '../dates/calendar-date.ts';
import { parseAmountInput, parseNumberInput } from './amount.ts';
import { parseChineseNumber, parseQuantity } from './chinese-number.ts';
import { parseDateInput } from './date-input.ts';

// A Wednesday.
const today: CalendarDate = { y: 2026, m: 8, d: 5 };

describe('parseDateInput', () => {
  it.each<[string, string | null]>([
    ['2026-08-02', '2026-08-02'],
    ['2026.8.2', '2026-08-02'],
    ['2026/08/02', '2026-08-02'],
    ['20260802', '2026-08-02'],
    ['2026年8月2日', '2026-08-02'],
    ['8月2号', '2026-08-02'],
    ['  7月26 ', '2026-07-26'],
    ['今天', '2026-08-05'],
    ['今日', '2026-08-05'],
    ['明日', '2026-08-06'],
    ['后天', '2026-08-07'],
    ['昨天', '2026-08-04'],
    ['前天', '2026-08-03'],
    ['本周一', '2026-08-03'],
    ['这周日', '2026-08-09'],
    ['下周一', '2026-08-10'],
    ['下周天', '2026-08-16'],
    ['2026-02-30', null],
    ['20261302', null],
    ['2026-8', null],
    ['2026年8月2日日', null],
    ['下下周一', null],
    ['', null],
    ['   ', null],
    ['八月二日', null],
  ])('%j → %s', (text, expected) => {
    const date = parseDateInput(text, today);
    expect(date && formatDate(date)).toBe(expected);
  });
});

describe('parseAmountInput', () => {
  it.each<[string, number | null]>([
    ['50万', 500_000],
    ['1,234.5', 1234.5],
    ['1，234.5', 1234.5],
    [' 12 000 ', 12_000],
    ['1.1万', 11_000],
    ['0.35万', 3500],
    ['3.0', 3],
    ['0', 0],
    ['.5', 0.5],
    ['-3', null],
    ['五万', 50_000],
    ['万', null],
    ['1e5', null],
    ['12元', 12],
    ['50万元', 500_000],
    // Capital figures as written in contracts and judgments.
    ['壹万伍仟元整', 15_000],
    ['人民币壹拾伍万元整', 150_000],
    ['壹佰贰拾叁元肆角伍分', 123.45],
    ['壹佰元零伍分', 100.05],
    ['伍角', 0.5],
    ['贰仟零伍拾元', 2050],
    ['¥ 1,000元', 1000],
    ['壹万伍仟元整整', null],
    ['壹万元十分', null],
    ['元', null],
    ['一万五 千', 15_000],
    ['', null],
  ])('%j → %s', (text, expected) => {
    expect(parseAmountInput(text)).toBe(expected);
  });

  it('reads plain numbers without units or signs', () => {
    expect([' 7.5 ', '0', '', '-1', '1万', 'abc'].map(parseNumberInput)).toEqual([7.5, 0, null, null, null, null]);
  });
});

describe('parseChineseNumber', () => {
  it.each<[string, number]>([
    ['一千零一', 1001],
    ['十', 10],
    ['二百', 200],
    ['二十', 20],
    ['十五', 15],
    ['三十一', 31],
    ['一百零五', 105],
    ['一百五', 150],
    ['三千二', 3200],
    ['两万五', 25_000],
    ['十万零五', 100_005],
    ['一千零五十', 1050],
    ['二〇二六', 2026],
    ['一二', 12],
    ['零', 0],
    ['一亿五千万', 150_000_000],
    ['一亿五', 150_000_000],
    ['三亿零二万', 300_020_000],
    ['一万亿', 1_000_000_000_000],
  ])('%s = %d', (text, expected) => {
    expect(parseChineseNumber(text)).toBe(expected);
  });

  it('gives NaN for anything but numeral characters', () => {
    expect(parseChineseNumber('三天')).toBeNaN();
    expect(parseChineseNumber('')).toBeNaN();
  });
});

describe('parseQuantity', () => {
  it.each<[string, number | null]>([
    ['三个半', 3.5],
    ['1.5万', 15_000],
    ['半', 0.5],
    ['两个', 2],
    ['二十个半', 20.5],
    ['1，200', 1200],
    ['3亿', 300_000_000],
    ['1.1万', 11_000],
    ['两万五', 25_000],
    ['个', null],
    ['', null],
    ['3千', null],
    ['1.5.2', null],
    ['三天', null],
  ])('%j → %s', (text, expected) => {
    expect(parseQuantity(text)).toBe(expected);
  });
});
