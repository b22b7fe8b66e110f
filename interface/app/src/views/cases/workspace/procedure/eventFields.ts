import type { JsonRecord } from '@tavio/norvel-api';

/** Labels of the payload members the tracks use, where the schema gives no title. */
export const FIELD_LABELS: Readonly<Record<string, string>> = {
  hearingDate: '开庭日期',
  hearingNote: '开庭时间地点',
  evidenceDeadline: '举证期限届满',
  evidenceDays: '举证天数',
  procedure: '适用程序',
  court: '法院',
  docketNo: '案号',
  deadline: '截止日',
  serviceDate: '送达日期',
  judgmentDate: '裁判日期',
  appealDeadline: '上诉期限',
  rescheduledEventId: '改期自',
  occurredAt: '发生日期',
  amount: '金额',
  note: '备注',
  reason: '事由',
  payer: '付款方',
  payee: '收款方',
};

export const VALUE_LABELS: Readonly<Record<string, string>> = {
  ordinary: '普通程序',
  simplified: '简易程序',
  summary: '小额诉讼程序',
  first: '一审',
  second: '二审',
  retrial: '再审',
  plaintiff: '原告',
  defendant: '被告',
};

export interface EventType {
  code: string;
  name: string;
  description: string;
  schema: JsonRecord;
}

export interface EventField {
  key: string;
  label: string;
  description: string;
  type: string;
  format: string | null;
  options: { value: string; label: string }[];
  required: boolean;
}

const str = (value: unknown): string => (typeof value === 'string' ? value : '');
const record = (value: unknown): JsonRecord =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as JsonRecord) : {};

/** The event types of a track, in its order. */
export function eventTypesOf(track: JsonRecord | null | undefined): EventType[] {
  const events = Array.isArray(track?.['events']) ? (track['events'] as unknown[]) : [];
  return events.map((event) => {
    const e = record(event);
    const code = str(e['code']);
    return { code, name: str(e['name']) || code, description: str(e['description']), schema: record(e['payloadSchema']) };
  });
}

/** The display name of an event type: the track's name for the code, else the code. */
export const eventTypeName = (types: readonly EventType[], code: string): string =>
  types.find((type) => type.code === code)?.name ?? code;

/** Label from a description: its first part up to a stop mark, when short enough. */
function labelFromDescription(description: string): string | null {
  const first = description.split(/[。：:（(，,；;]/)[0]?.trim() ?? '';
  return first && [...first].length <= 18 ? first : null;
}

/** An enum value's label: "value=label" in the description, else the value table, else the value. */
export function enumLabel(description: string, value: string): string {
  const escaped = value.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const match = new RegExp(`(?:^|[^A-Za-z0-9_])${escaped}\\s*=\\s*([^（(，,。；;]+)`).exec(description);
  return match?.[1]?.trim() || VALUE_LABELS[value] || value;
}

/** The form fields of an event type's payload schema. */
export function fieldsOf(type: EventType | null): EventField[] {
  if (!type) return [];
  const properties = record(type.schema['properties']);
  const required = Array.isArray(type.schema['required']) ? (type.schema['required'] as unknown[]).map(str) : [];
  return Object.entries(properties).map(([key, value]) => {
    const property = record(value);
    const description = str(property['description']);
    const options = Array.isArray(property['enum'])
      ? (property['enum'] as unknown[]).filter((v): v is string => typeof v === 'string').map((v) => ({ value: v, label: enumLabel(description, v) }))
      : [];
    return {
      key,
      label: str(property['title']) || FIELD_LABELS[key] || labelFromDescription(description) || key,
      description: rewriteDescription(description),
      type: str(property['type']) || 'string',
      format: str(property['format']) || null,
      options,
      required: required.includes(key),
    };
  });
}

/** Field and value names in a description become their labels ("procedure=ordinary" → "适用程序＝普通程序"). */
export function rewriteDescription(description: string): string {
  const paired = description.replace(/([A-Za-z][A-Za-z0-9_]*)\s*=\s*([A-Za-z][A-Za-z0-9_]*)/g, (whole, name: string, value: string) =>
    FIELD_LABELS[name] && VALUE_LABELS[value] ? `${FIELD_LABELS[name]}＝${VALUE_LABELS[value]}` : whole,
  );
  return paired.replace(/[A-Za-z][A-Za-z0-9_]*/g, (word) => FIELD_LABELS[word] ?? VALUE_LABELS[word] ?? word);
}

export type FieldValue = string | boolean;

/** The payload from the form: texts trimmed, numbers read, empty members left out; absent when empty. */
export function payloadFrom(fields: readonly EventField[], values: Readonly<Record<string, FieldValue>>): JsonRecord | undefined {
  const payload: JsonRecord = {};
  for (const field of fields) {
    const value = values[field.key];
    if (typeof value === 'boolean') {
      payload[field.key] = value;
      continue;
    }
    const text = (value ?? '').trim();
    if (!text) continue;
    if (field.type === 'number' || field.type === 'integer') {
      const number = Number(text);
      payload[field.key] = Number.isFinite(number) ? number : text;
    } else {
      payload[field.key] = text;
    }
  }
  return Object.keys(payload).length > 0 ? payload : undefined;
}

const isDateText = (text: string): boolean => {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!match) return false;
  const [y, m, d] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(Date.UTC(y, m - 1, d));
  return date.getUTCFullYear() === y && date.getUTCMonth() === m - 1 && date.getUTCDate() === d;
};

/** The first problem before recording, or null. */
export function recordProblem(occurredAt: string, fields: readonly EventField[], values: Readonly<Record<string, FieldValue>>): string | null {
  if (!isDateText(occurredAt)) return '请选择发生日期';
  for (const field of fields) {
    const value = values[field.key];
    const text = typeof value === 'string' ? value.trim() : value;
    if (field.required && (text === undefined || text === '')) return `请填写「${field.label}」`;
    if (field.format === 'date' && typeof text === 'string' && text !== '' && !isDateText(text)) return `「${field.label}」不是有效日期`;
  }
  return null;
}

/** One line per payload member: its label and value. */
export function payloadEntries(type: EventType | null, payload: unknown): { label: string; value: string }[] {
  if (payload === null || payload === undefined) return [];
  if (typeof payload !== 'object' || Array.isArray(payload)) return [{ label: '内容', value: JSON.stringify(payload) }];
  const fields = fieldsOf(type);
  const properties = record(type?.schema['properties']);
  return Object.entries(payload as JsonRecord)
    .filter(([, value]) => value !== null && value !== '')
    .map(([key, value]) => {
      const field = fields.find((f) => f.key === key);
      const text = typeof value === 'string' ? value : typeof value === 'object' ? JSON.stringify(value) : String(value);
      const description = str(record(properties[key])['description']);
      const enumValue = field?.options.some((o) => o.value === text) ? enumLabel(description, text) : null;
      const shown = typeof value === 'boolean' ? (value ? '是' : '否') : (enumValue ?? VALUE_LABELS[text] ?? text);
      return { label: field?.label ?? FIELD_LABELS[key] ?? key, value: shown };
    });
}
