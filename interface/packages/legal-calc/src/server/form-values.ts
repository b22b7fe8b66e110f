import type { ScalarField, ServerField } from './schema-form.ts';

export type ScalarValue = string | boolean;
export type ScalarValues = Readonly<Record<string, ScalarValue>>;

export interface VariantValue {
  readonly kind: string;
  readonly values: ScalarValues;
}

export interface GroupValue {
  readonly enabled: boolean;
  readonly values: ScalarValues;
}

export type ListValue = readonly ScalarValues[];

export type ServerFieldValue = ScalarValue | VariantValue | GroupValue | ListValue;
export type ServerFormValues = Readonly<Record<string, ServerFieldValue>>;

/** Every field at its default. */
export const defaultScalarValues = (fields: readonly ScalarField[]): ScalarValues =>
  Object.fromEntries(fields.map((field) => [field.key, field.defaultValue]));

/**
 * Starting values: scalars at their defaults; a variant at its first option; a group
 * enabled only when required; a list empty.
 */
export function initialServerValues(fields: readonly ServerField[]): ServerFormValues {
  const values: Record<string, ServerFieldValue> = {};
  for (const field of fields) {
    switch (field.shape) {
      case 'scalar':
        values[field.key] = field.defaultValue;
        break;
      case 'variant': {
        const first = field.variants[0]!;
        values[field.key] = { kind: first.kind, values: defaultScalarValues(first.fields) };
        break;
      }
      case 'group':
        values[field.key] = { enabled: field.required, values: defaultScalarValues(field.fields) };
        break;
      case 'list':
        values[field.key] = [];
        break;
    }
  }
  return values;
}
