import { waitingCard, type ResultCard } from '../card.ts';
import { fenText, fenToYuan, formatCount, formatFen, toFen } from '../money/money.ts';
import { readCount, readOptionalAmount, readWage } from './inputs.ts';

export const NON_COMPETE_NOTE =
  '依据《劳动合同法》第二十三条、第二十四条与法释〔2020〕26 号第三十六条：竞业限制期限不得超过二年；双方约定了竞业限制但未约定补偿的，劳动者履行义务后可按解除或终止前十二个月平均工资的 30% 按月要求补偿，该 30% 低于劳动合同履行地最低工资标准的按最低工资标准支付。有约定的以约定为准。';

const LABEL = '竞业限制经济补偿';
const SHARE = 0.3;
const MAX_MONTHS = 24;

export interface NonCompeteInputs {
  wage: string;
  minimumWage: string;
  months: string;
}

/** Monthly non-compete compensation of 30 % of the wage, never below the local minimum wage. */
export function computeNonCompeteCard(inputs: NonCompeteInputs): ResultCard {
  const wage = readWage(inputs.wage);
  const months = readCount(inputs.months);
  if (wage === null || months === null || months <= 0) {
    return waitingCard(LABEL, '填写月平均工资与竞业限制期限后自动计算', NON_COMPETE_NOTE);
  }
  const overLimit = months > MAX_MONTHS;
  const effectiveMonths = Math.min(months, MAX_MONTHS);
  const minimumWage = readOptionalAmount(inputs.minimumWage);
  const floored = minimumWage !== null && minimumWage > SHARE * wage;
  const monthly = toFen(floored ? minimumWage : SHARE * wage);
  const total = toFen(fenToYuan(monthly) * effectiveMonths);
  const chip = overLimit ? '超 24 个月部分无效' : floored ? '按最低工资' : undefined;
  return {
    label: LABEL,
    value: formatFen(total),
    prefix: '¥',
    ...(chip ? { chip } : {}),
    hint: `每月 ${fenText(monthly)} × ${formatCount(effectiveMonths)} 个月`,
    rows: [
      { label: floored ? '月补偿（最低工资兜底）' : '月补偿（工资 × 30%）', value: fenText(monthly) },
      { label: '有效期限', value: `${formatCount(effectiveMonths)} 个月` },
    ],
    note: NON_COMPETE_NOTE,
  };
}
