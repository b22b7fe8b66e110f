import type { JsonRecord } from '@tavio/norvel-api';
import { text } from '../../../../../frame/cases/snapshot';

const options = (table: Record<string, string>) => Object.entries(table).map(([value, label]) => ({ value, label }));

export const titleKindLabels: Readonly<Record<string, string>> = {
  judgment: '判决书',
  ruling: '裁定书',
  mediation: '调解书',
  arbitration: '仲裁裁决',
  notarized: '公证债权文书',
  other: '其他',
};
export const titleStatusLabels: Readonly<Record<string, string>> = { confirmed: '已生效', void: '已失效' };
export const obligationKindLabels: Readonly<Record<string, string>> = { monetary: '金钱给付', non_monetary: '行为义务' };
export const obligationStatusLabels: Readonly<Record<string, string>> = { open: '执行中', settled: '已履行', terminated: '已终结' };
export const interestKindLabels: Readonly<Record<string, string>> = { none: '不计息', fixed: '固定年利率', lpr: 'LPR 倍数' };

export const titleKindOptions = options(titleKindLabels);
export const obligationKindOptions = options(obligationKindLabels);
export const obligationStatusOptions = options(obligationStatusLabels);
export const interestKindOptions = options(interestKindLabels);

/** "不计息", "年利率 3.45% · 自 2025-01-01 至 …", "LPR × 1.5 · 自 2025-01-01". */
export function interestText(spec: unknown): string {
  const s = (typeof spec === 'object' && spec !== null ? spec : {}) as JsonRecord;
  const range = `自 ${text(s.from)}${text(s.to) ? ` 至 ${text(s.to)}` : ''}`;
  if (s.kind === 'fixed') return `年利率 ${String(s.annualRatePercent ?? '')}% · ${range}`;
  if (s.kind === 'lpr') return `LPR × ${String(s.multiple ?? '')} · ${range}`;
  return '不计息';
}

/** A title as the obligation dialog offers it: kind label and doc number. */
export function titleOptionLabel(title: JsonRecord): string {
  const docNo = text(title.docNo);
  return `${titleKindLabels[text(title.kind)] ?? text(title.kind)}${docNo ? ` ${docNo}` : ''}`;
}
