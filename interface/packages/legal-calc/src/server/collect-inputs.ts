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
import type { ScalarField, ServerField, VariantField } from './schema-form.ts';

export type CollectedInputs =
  | { readonly ok: true; readonly inputs: Record<string, unknown> }
  | { readonly ok: false; readonly message: string };

/** A problem found while collecting, or null when the field went through. */
type Problem = string | null;

const missing = (label: string): Problem => `请填写「${label}」`;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

const scalarValuesOf = (value: unknown): ScalarValues => (isRecord(value) ? (value as ScalarValues) : {});

/** A scalar's value to send, or undefined when it counts as missing. */
function scalarInput(field: ScalarField, value: ScalarValue | undefined): string | number | boolean | undefined {
  if (field.kind === 'boolean') return typeof value === 'boolean' ? value : value === 'true';
  const trimmed = typeof value === 'string' ? value.trim() : '';
  if (trimmed === '') return undefined;
  if (field.kind === 'number' || field.kind === 'integer') {
    const number = Number(trimmed);
    return Number.isFinite(number) ? number : undefined;
  }
  return trimmed;
}

/** Collects scalars into `target`; a missing required one is named `labelPrefix + label`. */
function collectScalars(
  fields: readonly ScalarField[],
  values: ScalarValues,
  target: Record<string, unknown>,
  labelPrefix = '',
): Problem {
  for (const field of fields) {
    const input = scalarInput(field, values[field.key]);
    if (input !== undefined) target[field.key] = input;
    else if (field.required) return missing(labelPrefix + field.label);
  }
  return null;
}

function collectVariant(field: VariantField, value: ServerFieldValue | undefined, inputs: Record<string, unknown>): Problem {
  const chosen = isRecord(value) ? (value as Partial<VariantValue>) : {};
  const variant = field.variants.find((v) => v.kind === chosen.kind) ?? field.variants[0]!;
  const values = chosen.kind === variant.kind ? scalarValuesOf(chosen.values) : defaultScalarValues(variant.fields);
  const collected: Record<string, unknown> = { kind: variant.kind };
  const problem = collectScalars(variant.fields, values, collected);
  inputs[field.key] = collected;
  return problem;
}

function collectField(field: ServerField, value: ServerFieldValue | undefined, inputs: Record<string, unknown>): Problem {
  switch (field.shape) {
    case 'scalar': {
      const input = scalarInput(field, typeof value === 'string' || typeof value === 'boolean' ? value : undefined);
      if (input !== undefined) inputs[field.key] = input;
      else if (field.required) return missing(field.label);
      return null;
    }
    case 'variant':
      return collectVariant(field, value, inputs);
    case 'group': {
      const group = isRecord(value) ? (value as Partial<GroupValue>) : {};
      if (group.enabled !== true) return field.required ? missing(field.label) : null;
      const collected: Record<string, unknown> = {};
      inputs[field.key] = collected;
      return collectScalars(field.fields, scalarValuesOf(group.values), collected, `${field.label} · `);
    }
    case 'list': {
      const items: ListValue = Array.isArray(value) ? (value as ListValue) : [];
      if (items.length === 0) return field.required ? `请至少添加一项「${field.label}」` : null;
      const collected: Record<string, unknown>[] = [];
      inputs[field.key] = collected;
      for (const [index, item] of items.entries()) {
        const entry: Record<string, unknown> = {};
        collected.push(entry);
        const problem = collectScalars(field.fields, scalarValuesOf(item), entry, `${field.label} ${index + 1} · `);
        if (problem) return problem;
      }
      return null;
    }
  }
}

/** Checks the form field by field; the first problem stops and is returned as the message. */
export function collectServerInputs(fields: readonly ServerField[], values: ServerFormValues): CollectedInputs {
  const inputs: Record<string, unknown> = {};
  for (const field of fields) {
    const problem = collectField(field, values[field.key], inputs);
    if (problem) return { ok: false, message: problem };
  }
  return { ok: true, inputs };
}
