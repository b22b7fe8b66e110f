import { describe, expect, it } from 'vitest';
import type { CalendarDate } from '../dates/calendar-date.ts';
import { formatDate } from '../dates/format.ts';
import { findDateMention } from './date-mention.ts';

// A Wednesday.
const today: CalendarDate = { y: 2026, m: 8, d: 5 };

describe('findDateMention', () => {
  it.each<[string, string, string, number, boolean]>([
    // sentence, date, matched text, index, deadline
    ['下周三之前交答辩状', '2026-08-12', '下周三之前', 0, true],
    ['3天内', '2026-08-08', '3天内', 0, true],
    ['2026年3月5日开庭，4月1日前交材料', '2026-03-05', '2026年3月5日', 0, false],
    ['请于2026-09-01前提交', '2026-09-01', '2026-09-01前', 2, true],
    ['2026/9.1开庭', '2026-09-01', '2026/9.1', 0, false],
    ['二〇二六年三月五日开庭', '2026-03-05', '二〇二六年三月五日', 0, false],
    ['开庭定在12月31号以内', '2026-12-31', '12月31号以内', 4, true],
    ['9.15之后开庭', '2026-09-15', '9.15之后', 0, false],
    ['下个月10号开庭', '2026-09-10', '下个月10号', 0, false],
    ['本月三十一日前', '2026-08-31', '本月三十一日前', 0, true],
    ['月底前交', '2026-08-31', '月底前', 0, true],
    ['下个月初再说', '2026-09-01', '下个月初', 0, false],
    ['5月底前交', '2026-05-31', '5月底前', 0, true],
    ['周一开会', '2026-08-10', '周一', 0, false],
    ['周三开会', '2026-08-05', '周三', 0, false],
    ['星期天', '2026-08-09', '星期天', 0, false],
    ['礼拜六之前', '2026-08-08', '礼拜六之前', 0, true],
    ['本周一已过', '2026-08-03', '本周一', 0, false],
    ['下下周一', '2026-08-17', '下下周一', 0, false],
    ['大后天', '2026-08-08', '大后天', 0, false],
    ['明天下午三点', '2026-08-06', '明天', 0, false],
    ['前天收到', '2026-08-03', '前天', 0, false],
    ['两个月后', '2026-10-05', '两个月后', 0, false],
    ['半个月内', '2026-08-20', '半个月内', 0, true],
    ['一个半月之后', '2026-09-19', '一个半月之后', 0, false],
    ['2周内', '2026-08-19', '2周内', 0, true],
    ['十五日之内', '2026-08-20', '十五日之内', 0, true],
    // The earliest mention wins whatever the rule.
    ['明天或者下周一', '2026-08-06', '明天', 0, false],
    ['收到后十日内上诉，即8月15日', '2026-08-15', '十日内', 3, true],
    // An amount is not a day of the year.
    ['标的1.5万，3天内', '2026-08-08', '3天内', 7, true],
  ])('%s', (sentence, date, text, index, deadline) => {
    const mention = findDateMention(sentence, today);
    expect(mention && { ...mention, date: formatDate(mention.date) }).toEqual({ date, text, index, deadline });
  });

  it('carries a missing day of a month count into the next month', () => {
    const mention = findDateMention('1个月后', { y: 2026, m: 1, d: 31 });
    expect(mention && formatDate(mention.date)).toBe('2026-03-03');
  });

  it.each([['没有日期'], ['下月31日'], ['1899-01-01'], ['13.40'], ['2026年2月30日'], ['三天']])(
    'finds nothing in %j',
    (sentence) => {
      expect(findDateMention(sentence, today)).toBeNull();
    },
  );
});
