import { addDays, addMonths } from '../dates/arithmetic.ts';
import { daysInMonth, fromDayNumber, makeDate, toDayNumber, type CalendarDate } from '../dates/calendar-date.ts';
import { CHINESE_NUMERAL_CHARS, parseQuantity } from './chinese-number.ts';
import { WEEKDAY_CHARS, weekdayInWeek } from './weekday-words.ts';

/** A date found in a sentence; `deadline` marks "…之前/前/以内/内". */
export interface DateMention {
  date: CalendarDate;
  text: string;
  index: number;
  deadline: boolean;
}

const N = `(?:\\d{1,4}|[${CHINESE_NUMERAL_CHARS}]+)`;
const SUFFIX = '(?:之前|以内|之后|前|内|后)?';
const WEEKDAY = `[${WEEKDAY_CHARS}]`;
const DEADLINE_END = /(?:之前|前|以内|内)$/;

interface Rule {
  pattern: RegExp;
  read: (match: RegExpExecArray, today: CalendarDate) => CalendarDate | null;
}

const quantity = (text: string | undefined): number | null => (text === undefined ? null : parseQuantity(text));

/** A date from read numbers: it must exist and lie in 1900 or later. */
function buildDate(y: number | null, m: number | null, d: number | null): CalendarDate | null {
  if (y === null || m === null || d === null || y < 1900) return null;
  return makeDate(y, m, d);
}

/** n months after the date where a missing day carries over: 31 Jan + 1 month = 3 Mar (common year). */
function addMonthsCarrying(date: CalendarDate, n: number): CalendarDate {
  const firstOfTarget = addMonths({ y: date.y, m: date.m, d: 1 }, n);
  return fromDayNumber(toDayNumber(firstOfTarget) + date.d - 1);
}

function weekdayMention(prefix: string, weekdayChar: string, today: CalendarDate): CalendarDate {
  if (prefix === '下下周') return weekdayInWeek(today, weekdayChar, 2);
  if (prefix === '下周') return weekdayInWeek(today, weekdayChar, 1);
  if (prefix === '本周' || prefix === '这周') return weekdayInWeek(today, weekdayChar, 0);
  // A bare "周三" means the coming one: this week's unless it has already passed.
  const thisWeek = weekdayInWeek(today, weekdayChar, 0);
  return toDayNumber(thisWeek) < toDayNumber(today) ? addDays(thisWeek, 7) : thisWeek;
}

const RELATIVE_DAYS: Readonly<Record<string, number>> = {
  大后天: 3, 后天: 2, 明天: 1, 明日: 1, 今天: 0, 今日: 0, 昨天: -1, 昨日: -1, 前天: -2,
};

function periodAhead(amountText: string, unit: string, today: CalendarDate): CalendarDate | null {
  const n = parseQuantity(amountText);
  if (n === null) return null;
  if (unit === '月') {
    return Number.isInteger(n) ? addMonthsCarrying(today, n) : addDays(today, Math.round(30 * n));
  }
  const daysPerUnit = unit === '周' || unit === '星期' ? 7 : 1;
  return addDays(today, Math.round(daysPerUnit * n));
}

// Tried in this order; on equal start positions the earlier rule wins.
const RULES: readonly Rule[] = [
  {
    pattern: new RegExp(`(?<!\\d)(\\d{4})[-./](\\d{1,2})[-./](\\d{1,2})(?!\\d)${SUFFIX}`),
    read: (m) => buildDate(Number(m[1]), Number(m[2]), Number(m[3])),
  },
  {
    pattern: new RegExp(`(?:(?<!\\d)(${N})年[,，、\\s]*)?(?<!\\d)(${N})月[,，、\\s]*(${N})[日号]?${SUFFIX}`),
    read: (m, today) => buildDate(m[1] === undefined ? today.y : quantity(m[1]), quantity(m[2]), quantity(m[3])),
  },
  {
    // Not part of a longer number, nor an amount or a length such as "1.5万" or "3.5天".
    pattern: new RegExp(`(?<![\\d./])(\\d{1,2})[./](\\d{1,2})(?![\\d万亿元%倍天周个]|[./]\\d)${SUFFIX}`),
    read: (m, today) => buildDate(today.y, Number(m[1]), Number(m[2])),
  },
  {
    pattern: new RegExp(`(下个?月|本月|这个?月)(${N})[日号]${SUFFIX}`),
    read: (m, today) => {
      const month = addMonths({ y: today.y, m: today.m, d: 1 }, m[1]!.startsWith('下') ? 1 : 0);
      return buildDate(month.y, month.m, quantity(m[2]));
    },
  },
  {
    // A named month ("5月底") is that month of this year; without it, this or next month.
    pattern: new RegExp(`(?:(?<!\\d)(${N})|(下个?|本|这个?))?月(底|末|初)${SUFFIX}`),
    read: (m, today) => {
      const named = quantity(m[1]);
      const month =
        m[1] !== undefined
          ? makeDate(today.y, named ?? 0, 1)
          : addMonths({ y: today.y, m: today.m, d: 1 }, m[2]?.startsWith('下') ? 1 : 0);
      if (month === null) return null;
      return m[3] === '初' ? month : { ...month, d: daysInMonth(month.y, month.m) };
    },
  },
  {
    pattern: new RegExp(`(下下周|下周|本周|这周|周|星期|礼拜)(${WEEKDAY})${SUFFIX}`),
    read: (m, today) => weekdayMention(m[1]!, m[2]!, today),
  },
  {
    pattern: new RegExp(`(大后天|后天|明天|明日|今天|今日|昨天|昨日|前天)${SUFFIX}`),
    read: (m, today) => addDays(today, RELATIVE_DAYS[m[1]!]!),
  },
  {
    pattern: new RegExp(`(${N}个?半?|半个?)(天|日|周|星期|月)(?:之内|以内|内|之后|后)`),
    read: (m, today) => periodAhead(m[1]!, m[2]!, today),
  },
];

/**
 * Finds the earliest date expression in a spoken or typed sentence: absolute dates,
 * "下周三", "月底", "明天", "3天内", "两个月后" …; null when there is none.
 */
export function findDateMention(sentence: string, today: CalendarDate): DateMention | null {
  let best: DateMention | null = null;
  for (const rule of RULES) {
    const match = rule.pattern.exec(sentence);
    if (!match) continue;
    const date = rule.read(match, today);
    if (date === null) continue;
    if (best === null || match.index < best.index) {
      best = { date, text: match[0], index: match.index, deadline: DEADLINE_END.test(match[0]) };
    }
  }
  return best;
}
