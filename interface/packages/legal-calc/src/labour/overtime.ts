import { waitingCard, type ResultCard } from '../card.ts';
import { fenText, formatCount, formatFen, sumFen, toFen, yuanText } from '../money/money.ts';
import { HOURS_PER_DAY, MONTHLY_PAY_DAYS } from './constants.ts';
import { readCount, readWage } from './inputs.ts';

export const OVERTIME_NOTE =
  '依据《劳动法》第四十四条与《关于职工全年月平均工作时间和工资折算问题的通知》：月计薪天数 21.75 天，小时工资 = 月工资 ÷ 21.75 ÷ 8；工作日延长工作时间按 150%、休息日加班未安排补休按 200%、法定节假日按 300% 支付。计算基数按劳动合同约定的工资标准，有地方规定的从其规定。';

export interface OvertimeInputs {
  wage: string;
  weekdayHours: string;
  restDayHours: string;
  holidayHours: string;
}

const KINDS = [
  { key: 'weekdayHours', label: '工作日 150%', multiple: 1.5 },
  { key: 'restDayHours', label: '休息日 200%', multiple: 2 },
  { key: 'holidayHours', label: '法定节假日 300%', multiple: 3 },
] as const;

/** Overtime pay at 150 %, 200 % and 300 % of the hourly wage. */
export function computeOvertimeCard(inputs: OvertimeInputs): ResultCard {
  const wage = readWage(inputs.wage);
  if (wage === null) return waitingCard('加班工资', '填写月工资与各类加班小时数后自动计算', OVERTIME_NOTE);
  const hourly = wage / MONTHLY_PAY_DAYS / HOURS_PER_DAY;
  const parts = KINDS.map((kind) => {
    const hours = readCount(inputs[kind.key]) ?? 0;
    return { ...kind, hours, pay: toFen(kind.multiple * hourly * hours) };
  });
  if (parts.every((part) => part.hours === 0)) {
    return waitingCard('加班工资', `小时工资 ${yuanText(hourly)}，填写加班小时数后自动计算`, OVERTIME_NOTE);
  }
  return {
    label: '加班工资',
    value: formatFen(sumFen(...parts.map((part) => part.pay))),
    prefix: '¥',
    hint: `小时工资 ${yuanText(hourly)}（月工资 ÷ 21.75 ÷ 8）`,
    rows: parts.map((part) => ({ label: `${part.label} · ${formatCount(part.hours)} 小时`, value: fenText(part.pay) })),
    note: OVERTIME_NOTE,
  };
}
