import {
  defaultScalarValues,
  type GroupValue,
  type ListValue,
  type ScalarValue,
  type ScalarValues,
  type ServerFieldValue,
  type ServerFormValues,
  type VariantValue,
} from './form-values.ts';
import { todayLocal, type CalendarDate } from '../dates/calendar-date.ts';
import { formatDate } from '../dates/format.ts';
import { parseAmountInput } from '../readers/amount.ts';
import { parseDateInput } from '../readers/date-input.ts';
import { UNREADABLE_TEXTS } from '../readers/field-reading.ts';
import { scalarInputKind, type ScalarField, type ServerField, type VariantField } from './schema-form.ts';

export type CollectedInputs =
  | { readonly ok: true; readonly inputs: Record<string, unknown> }
  | { readonly ok: false; readonly message: string };

/** A problem found while collecting, or null when the field went through. */
type Problem = string | null;

const missing = (label: string): Problem => `请填写「${label}」`;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

const scalarValuesOf = (value: unknown): ScalarValues => (isRecord(value) ? (value as ScalarValues) : {});

/** A scalar's value to send; undefined when it counts as missing; a refusal when it cannot be read. */
type ScalarReading = string | number | boolean | undefined | { readonly refused: string };

function readScalar(field: ScalarField, value: ScalarValue | undefined, today: CalendarDate): ScalarReading {
  if (field.kind === 'boolean') return typeof value === 'boolean' ? value : value === 'true';
  const trimmed = typeof value === 'string' ? value.trim() : '';
  if (trimmed === '') return undefined;
  switch (scalarInputKind(field)) {
    case 'amount': {
      // Money is read as the local tools read it: "15万", "1,500", "壹万伍仟元整".
      const amount = parseAmountInput(trimmed);
      return amount === null ? { refused: UNREADABLE_TEXTS.amount } : amount;
    }
    case 'date': {
      const date = parseDateInput(trimmed, today);
      return date === null ? { refused: UNREADABLE_TEXTS.date } : formatDate(date);
    }
    case 'number': {
      const number = Number(trimmed);
      return Number.isFinite(number) ? number : undefined;
    }
    default:
      return trimmed;
  }
}

/** Puts a scalar's value into `target`; a problem names the field as `labelPrefix + label`. */
function collectScalar(field: ScalarField, value: ScalarValue | undefined, target: Record<string, unknown>, labelPrefix: string, today: CalendarDate): Problem {
  const reading = readScalar(field, value, today);
  if (typeof reading === 'object') return `「${labelPrefix}${field.label}」${reading.refused}`;
  if (reading !== undefined) target[field.key] = reading;
  else if (field.required) return missing(labelPrefix + field.label);
  return null;
}

/** Collects scalars into `target`, stopping at the first problem. */
function collectScalars(
  fields: readonly ScalarField[],
  values: ScalarValues,
  target: Record<string, unknown>,
  today: CalendarDate,
  labelPrefix = '',
): Problem {
  for (const field of fields) {
    const problem = collectScalar(field, values[field.key], target, labelPrefix, today);
    if (problem) return problem;
  }
  return null;
}

function collectVariant(field: VariantField, value: ServerFieldValue | undefined, inputs: Record<string, unknown>, today: CalendarDate): Problem {
  const chosen = isRecord(value) ? (value as Partial<VariantValue>) : {};
  const variant = field.variants.find((v) => v.kind === chosen.kind) ?? field.variants[0]!;
  const values = chosen.kind === variant.kind ? scalarValuesOf(chosen.values) : defaultScalarValues(variant.fields);
  const collected: Record<string, unknown> = { kind: variant.kind };
  const problem = collectScalars(variant.fields, values, collected, today);
  inputs[field.key] = collected;
  return problem;
}

function collectField(field: ServerField, value: ServerFieldValue | undefined, inputs: Record<string, unknown>, today: CalendarDate): Problem {
  switch (field.shape) {
    case 'scalar':
      return collectScalar(field, typeof value === 'string' || typeof value === 'boolean' ? value : undefined, inputs, '', today);
    case 'variant':
      return collectVariant(field, value, inputs, today);
    case 'group': {
      const group = isRecord(value) ? (value as Partial<GroupValue>) : {};
      if (group.enabled !== true) return field.required ? missing(field.label) : null;
      const collected: Record<string, unknown> = {};
      inputs[field.key] = collected;
      return collectScalars(field.fields, scalarValuesOf(group.values), collected, today, `${field.label} · `);
    }
    case 'list': {
      const items: ListValue = Array.isArray(value) ? (value as ListValue) : [];
      if (items.length === 0) return field.required ? `请至少添加一项「${field.label}」` : null;
      const collected: Record<string, unknown>[] = [];
      inputs[field.key] = collected;
      for (const [index, item] of items.entries()) {
        const entry: Record<string, unknown> = {};
        collected.push(entry);
        const problem = collectScalars(field.fields, scalarValuesOf(item), entry, today, `${field.label} ${index + 1} · `);
        if (problem) return problem;
      }
      return null;
    }
  }
}

/**
 * Checks the form field by field; the first problem stops and is returned as the message.
 * Dates are sent as "YYYY-MM-DD" whichever way they were typed; words such as "今天" are read
 * against `today`.
 */
export function collectServerInputs(fields: readonly ServerField[], values: ServerFormValues, today: CalendarDate = todayLocal()): CollectedInputs {
  const inputs: Record<string, unknown> = {};
  for (const field of fields) {
    const problem = collectField(field, values[field.key], inputs, today);
    if (problem) return { ok: false, message: problem };
  }
  return { ok: true, inputs };
}
