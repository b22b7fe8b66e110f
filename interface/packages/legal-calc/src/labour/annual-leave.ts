import { waitingCard, type ResultCard } from '../card.ts';
import { formatCount, formatFen, toFen, yuanText } from '../money/money.ts';
import { MONTHLY_PAY_DAYS } from './constants.ts';
import { readCount, readWage } from './inputs.ts';

export const ANNUAL_LEAVE_NOTE =
  '依据《职工带薪年休假条例》第三条、第五条与《企业职工带薪年休假实施办法》第五条、第十条、第十二条：累计工作满 1 年不满 10 年 5 天、满 10 年不满 20 年 10 天、满 20 年 15 天；当年新进或离职按在本单位的日历天数 ÷ 365 折算、不足 1 整天的部分不享受；应休未休天数按日工资收入的 300% 支付，其中包含正常工作期间的工资，本工具只算需另行支付的 200%。日工资 = 月工资 ÷ 21.75。';

const LABEL = '未休年休假工资';
const DAYS_PER_YEAR = 365;

export interface AnnualLeaveInputs {
  serviceYears: string;
  calendarDays: string;
  takenDays: string;
  wage: string;
}

/** Statutory annual leave days by total years of work. */
export function statutoryLeaveDays(serviceYears: number): number {
  if (serviceYears >= 20) return 15;
  if (serviceYears >= 10) return 10;
  if (serviceYears >= 1) return 5;
  return 0;
}

/** Extra pay (200 % of the daily wage) for leave days not taken. */
export function computeAnnualLeaveCard(inputs: AnnualLeaveInputs): ResultCard {
  const serviceYears = readCount(inputs.serviceYears);
  const wage = readWage(inputs.wage);
  if (serviceYears === null || wage === null) {
    return waitingCard(LABEL, '填写累计工作年限与月工资后自动计算', ANNUAL_LEAVE_NOTE);
  }
  const statutory = statutoryLeaveDays(serviceYears);
  if (statutory === 0) return waitingCard(LABEL, '累计工作不满 1 年，不享受带薪年休假', ANNUAL_LEAVE_NOTE);

  const daysHere = readCount(inputs.calendarDays);
  // Multiply before dividing so that whole-day products stay exact.
  const entitled =
    daysHere === null || daysHere >= DAYS_PER_YEAR ? statutory : Math.floor((daysHere * statutory) / DAYS_PER_YEAR);
  const unused = Math.max(entitled - (readCount(inputs.takenDays) ?? 0), 0);
  const dailyWage = wage / MONTHLY_PAY_DAYS;
  const pay = toFen(unused * dailyWage * 2);
  return {
    label: LABEL,
    value: formatFen(pay),
    prefix: '¥',
    hint: `应休 ${entitled} 天（法定 ${statutory} 天），未休 ${formatCount(unused)} 天 × 日工资 × 200%`,
    rows: [
      { label: '日工资（÷ 21.75）', value: yuanText(dailyWage) },
      { label: '未休天数', value: `${formatCount(unused)} 天` },
    ],
    note: ANNUAL_LEAVE_NOTE,
  };
}
