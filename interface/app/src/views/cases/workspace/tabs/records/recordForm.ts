import type { JsonRecord } from '@tavio/norvel-api';
import { text } from '../../../../../frame/cases/snapshot';
import { fenOf, fenOfText, yuanTextOfFen } from '../../money';

export const recordKindLabels: Readonly<Record<string, string>> = { work_log: '工时', fee: '收费', expense: '支出' };
export const recordKindOptions = Object.entries(recordKindLabels).map(([value, label]) => ({ value, label }));

export interface RecordForm {
  kind: string;
  /** YYYY-MM-DD */
  date: string;
  minutes: string;
  amount: string;
  description: string;
  billable: boolean;
}

export function todayText(now: Date = new Date()): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

export function newRecordForm(now?: Date): RecordForm {
  return { kind: 'work_log', date: todayText(now), minutes: '', amount: '', description: '', billable: true };
}

export function recordFormOf(record: JsonRecord): RecordForm {
  const minutes = typeof record.minutes === 'number' && record.minutes > 0 ? String(record.minutes) : '';
  const fen = fenOf(record.amount);
  return {
    kind: text(record.kind) || 'work_log',
    date: text(record.occurredAt).slice(0, 10),
    minutes,
    amount: fen ? yuanTextOfFen(fen) : '',
    description: text(record.description),
    billable: record.billable !== false,
  };
}

function wholeMinutes(typed: string): number | null {
  const trimmed = typed.trim();
  return /^\d+$/.test(trimmed) && Number(trimmed) > 0 ? Number(trimmed) : null;
}

export function recordSavable(form: RecordForm): boolean {
  if (!form.description.trim() || !/^\d{4}-\d{2}-\d{2}$/.test(form.date)) return false;
  if (form.kind === 'work_log') return wholeMinutes(form.minutes) !== null;
  const fen = fenOfText(form.amount);
  return fen !== null && fen > 0;
}

/** The saved record: minutes for a work log, the amount (as exact decimal text) otherwise. */
export function recordPayload(form: RecordForm): JsonRecord {
  const payload: JsonRecord = {
    kind: form.kind,
    occurredAt: `${form.date}T00:00:00.000Z`,
    description: form.description.trim(),
    billable: form.billable,
  };
  if (form.kind === 'work_log') {
    const minutes = wholeMinutes(form.minutes);
    if (minutes) payload.minutes = minutes;
  } else {
    const fen = fenOfText(form.amount);
    if (fen && fen > 0) payload.amount = yuanTextOfFen(fen);
  }
  return payload;
}
