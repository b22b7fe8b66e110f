import { waitingCard, type ResultCard, type ResultRow } from '../card.ts';
import type { CalendarDate } from '../dates/calendar-date.ts';
import { fenText, formatFen, formatCount, sumFen, timesFen, toFen, yuanText } from '../money/money.ts';
import { parseDateInput } from '../readers/date-input.ts';
import { readOptionalAmount, readWage } from './inputs.ts';
import { isZeroLength, serviceLength, severanceFactor } from './service-length.ts';

export const SEVERANCE_MODES = ['N（合法解除）', 'N+1（未提前 30 日通知）', '2N（违法解除）'] as const;

export const SEVERANCE_NOTE =
  '依据《劳动合同法》第四十七条：按劳动者在本单位工作年限，每满一年支付一个月工资；六个月以上不满一年的按一年计算，不满六个月的支付半个月工资。月工资指解除或终止前十二个月的平均工资，高于当地上年度职工月平均工资三倍的，按三倍支付且年限最高不超过十二年。第四十条情形未提前三十日书面通知的另付一个月工资（N+1），《实施条例》第二十条规定该一个月按上一个月的工资标准确定，本工具以月平均工资近似、不受三倍封顶；违法解除按第八十七条支付二倍经济补偿（2N）。2008 年 1 月 1 日前的工龄按当时规定分段计算，本工具未分段。';

const CAP_MULTIPLE = 3;
const CAP_YEARS = 12;

export interface SeveranceInputs {
  start: string;
  end: string;
  wage: string;
  localAverage: string;
  mode: string;
}

type Mode = 'N' | 'N+1' | '2N';

const modeOf = (option: string): Mode => (option.startsWith('2N') ? '2N' : option.startsWith('N+1') ? 'N+1' : 'N');

/** Economic compensation on termination (N), with the notice month (N+1) or doubled (2N). */
export function computeSeveranceCard(inputs: SeveranceInputs, today: CalendarDate): ResultCard {
  const start = parseDateInput(inputs.start, today);
  const end = parseDateInput(inputs.end, today);
  const wage = readWage(inputs.wage);
  if (start === null || end === null || wage === null) {
    return waitingCard('经济补偿金', '填写入职日、离职日与月平均工资后自动计算', SEVERANCE_NOTE);
  }
  const mode = modeOf(inputs.mode);
  const length = serviceLength(start, end);
  if (isZeroLength(length)) return waitingCard('经济补偿金', '离职日早于入职日，请核对日期', SEVERANCE_NOTE);

  const localAverage = readOptionalAmount(inputs.localAverage);
  const capped = localAverage !== null && wage > CAP_MULTIPLE * localAverage;
  const base = capped ? CAP_MULTIPLE * localAverage : wage;
  let factor = severanceFactor(length);
  const yearsCapped = capped && factor > CAP_YEARS;
  if (yearsCapped) factor = CAP_YEARS;

  const compensation = toFen(base * factor);
  // The notice month is a month's own pay and is never capped.
  const noticePay = mode === 'N+1' ? toFen(wage) : toFen(0);
  const total = mode === '2N' ? timesFen(compensation, 2) : sumFen(compensation, noticePay);

  const rows: ResultRow[] = [
    { label: '工作年限', value: `${length.years} 年 ${length.months} 个月` + (length.days > 0 ? ` ${length.days} 天` : '') },
    { label: '补偿月数', value: `${formatCount(factor)} 个月` },
    { label: '计算基数', value: yuanText(base) },
  ];
  if (mode === 'N+1') rows.push({ label: '代通知金', value: fenText(noticePay) });
  if (mode === '2N') rows.push({ label: '经济补偿 N', value: fenText(compensation) });

  const chip = yearsCapped ? '三倍 · 12 年封顶' : capped ? '三倍封顶' : undefined;
  const tail = mode === 'N+1' ? ' + 一个月工资' : mode === '2N' ? ' × 2' : '';
  return {
    label: mode === '2N' ? '违法解除赔偿金' : '经济补偿金',
    value: formatFen(total),
    prefix: '¥',
    ...(chip ? { chip } : {}),
    hint: `${formatCount(factor)} 个月 × ${yuanText(base)}${tail}`,
    rows,
    note: SEVERANCE_NOTE,
  };
}
