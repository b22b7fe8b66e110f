import { waitingCard, type ResultCard } from '../card.ts';
import { formatYuan, yuanText } from '../money/money.ts';
import { parseAmountInput } from '../readers/amount.ts';
import { setValue, valueOf, type FormValues, type LocalTool } from '../tools/form.ts';
import { acceptanceFee, executionFee, halvedFee, preservationFee } from './court-fees.ts';
import { MAX_AMOUNT } from './limits.ts';

export const PROCEDURE_TYPES = ['普通程序', '简易程序', '调解/撤诉'] as const;

const LABEL = '案件受理费';
export const FEE_NOTE =
  '依据《诉讼费用交纳办法》（国务院令第 481 号）财产案件分段费率估算；简易程序审理、以调解方式结案或撤诉的案件，受理费减半交纳。保全费上限 5000 元。非财产案件（离婚、知产等）另有定额标准，本工具未含。';

export interface FeeInputs {
  amount: string;
  procedure: string;
}

/** The "诉讼费计算" result for the typed amount and the chosen procedure. */
export function computeFeeCard({ amount: amountText, procedure }: FeeInputs): ResultCard {
  const amount = parseAmountInput(amountText);
  if (amount === null || amount <= 0) return waitingCard(LABEL, '填写争议标的额后自动估算', FEE_NOTE);
  if (amount > MAX_AMOUNT) return waitingCard(LABEL, '金额过大，请核对标的额', FEE_NOTE);

  const full = acceptanceFee(amount);
  // Every procedure but the ordinary one pays half.
  const halved = (PROCEDURE_TYPES as readonly string[]).indexOf(procedure) > 0;
  return {
    label: LABEL,
    value: formatYuan(halved ? halvedFee(full) : full),
    prefix: '¥',
    ...(halved ? { chip: '减半交纳' } : {}),
    hint: halved ? `${procedure}减半，全额为 ${yuanText(full)}` : '财产案件按标的额分段累进计算',
    rows: [
      { label: '财产保全费', value: yuanText(preservationFee(amount)) },
      { label: '申请执行费', value: yuanText(executionFee(amount)) },
    ],
    note: FEE_NOTE,
  };
}

export const feeTool: LocalTool = {
  id: 'fee',
  name: '诉讼费计算',
  description: '受理费 · 保全费 · 执行费',
  category: '财务计算',
  initialValues: () => ({ amount: '', procedure: PROCEDURE_TYPES[0] }),
  change: (values: FormValues, key: string, value: string) => setValue(values, key, value),
  view: (values) => ({
    kicker: '财产案件',
    fields: [
      { type: 'input', key: 'amount', label: '争议标的额', input: 'amount', placeholder: '500000 或 50万', prefix: '¥', suffix: '元' },
      { type: 'chips', key: 'procedure', label: '程序类型', options: PROCEDURE_TYPES, chosen: valueOf(values, 'procedure') },
    ],
    card: computeFeeCard({ amount: valueOf(values, 'amount'), procedure: valueOf(values, 'procedure') }),
  }),
};
