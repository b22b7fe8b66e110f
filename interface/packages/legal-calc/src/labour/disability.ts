import { waitingCard, type ResultCard, type ResultRow } from '../card.ts';
import { fenText, formatFen, toFen, yuanText } from '../money/money.ts';
import { readOptionalAmount, readWage } from './inputs.ts';

export const DISABILITY_NOTE =
  '依据《工伤保险条例》第三十五条至第三十七条：一至十级一次性伤残补助金分别为 27、25、23、21、18、16、13、11、9、7 个月本人工资；一至四级另按月发伤残津贴 90% / 85% / 80% / 75%，五至六级难以安排工作的 70% / 60%。本人工资指受伤前十二个月平均月缴费工资，高于统筹地区职工平均工资 300% 的按 300%、低于 60% 的按 60% 计算（第六十四条）。五至十级解除劳动关系时的一次性工伤医疗补助金与伤残就业补助金由各省规定，本工具未含。';

const LABEL = '一次性伤残补助金';

export const DISABILITY_GRADES = ['一级', '二级', '三级', '四级', '五级', '六级', '七级', '八级', '九级', '十级'] as const;
const SUBSIDY_MONTHS = [27, 25, 23, 21, 18, 16, 13, 11, 9, 7] as const;
// Monthly allowance in percent of the base for grades one to six; none below.
const ALLOWANCE_PERCENT = [90, 85, 80, 75, 70, 60] as const;
const BASE_CAP = 3;
const BASE_FLOOR = 0.6;

export interface DisabilityInputs {
  grade: string;
  wage: string;
  localAverage: string;
}

/** One-off disability subsidy by grade, with the monthly allowance for grades one to six. */
export function computeDisabilityCard(inputs: DisabilityInputs): ResultCard {
  const gradeIndex = (DISABILITY_GRADES as readonly string[]).indexOf(inputs.grade);
  const wage = readWage(inputs.wage);
  if (gradeIndex < 0 || wage === null) {
    return waitingCard(LABEL, '选择伤残等级并填写本人工资后自动计算', DISABILITY_NOTE);
  }
  const average = readOptionalAmount(inputs.localAverage);
  let base = wage;
  let chip: string | undefined;
  if (average !== null && wage > BASE_CAP * average) {
    base = BASE_CAP * average;
    chip = '按社平 300% 封顶';
  } else if (average !== null && wage < BASE_FLOOR * average) {
    base = BASE_FLOOR * average;
    chip = '按社平 60% 托底';
  }
  const months = SUBSIDY_MONTHS[gradeIndex]!;
  const subsidy = toFen(base * months);
  const rows: ResultRow[] = [
    { label: '补助月数', value: `${months} 个月` },
    { label: '计算基数', value: yuanText(base) },
  ];
  const rate = ALLOWANCE_PERCENT[gradeIndex];
  if (rate !== undefined) {
    // Grades five and six are paid the allowance only when no work can be arranged.
    const condition = gradeIndex >= 4 ? ' · 难以安排工作时' : '';
    rows.push({ label: `伤残津贴（月 · ${rate}%${condition}）`, value: fenText(toFen((base * rate) / 100)) });
  }
  return {
    label: LABEL,
    value: formatFen(subsidy),
    prefix: '¥',
    ...(chip ? { chip } : {}),
    hint: `${inputs.grade} ${months} 个月 × ${yuanText(base)}`,
    rows,
    note: DISABILITY_NOTE,
  };
}
