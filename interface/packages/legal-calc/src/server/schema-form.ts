// Forms for the service's calculators, built from each calculator's JSON input schema.

export type ScalarKind = 'boolean' | 'integer' | 'number' | 'date' | 'text';

export interface ScalarField {
  readonly shape: 'scalar';
  readonly key: string;
  readonly label: string;
  readonly kind: ScalarKind;
  readonly required: boolean;
  /** Text, or true/false for a switch. */
  readonly defaultValue: string | boolean;
}

export interface Variant {
  readonly kind: string;
  readonly label: string;
  readonly fields: readonly ScalarField[];
}

export interface VariantField {
  readonly shape: 'variant';
  readonly key: string;
  readonly label: string;
  readonly required: boolean;
  readonly variants: readonly Variant[];
}

export interface GroupField {
  readonly shape: 'group';
  readonly key: string;
  readonly label: string;
  readonly required: boolean;
  readonly fields: readonly ScalarField[];
}

export interface ListField {
  readonly shape: 'list';
  readonly key: string;
  readonly label: string;
  readonly required: boolean;
  readonly fields: readonly ScalarField[];
}

export type ServerField = ScalarField | VariantField | GroupField | ListField;

type Json = Readonly<Record<string, unknown>>;

const isObject = (value: unknown): value is Json => typeof value === 'object' && value !== null && !Array.isArray(value);

const text = (value: unknown): string | undefined => (typeof value === 'string' && value.trim() !== '' ? value : undefined);

const requiredKeys = (schema: Json): ReadonlySet<string> =>
  new Set(Array.isArray(schema['required']) ? schema['required'].filter((k): k is string => typeof k === 'string') : []);

const propertiesOf = (schema: Json): [string, Json][] =>
  isObject(schema['properties'])
    ? Object.entries(schema['properties']).filter((entry): entry is [string, Json] => isObject(entry[1]))
    : [];

const KNOWN_LABELS: Readonly<Record<string, string>> = {
  rate: '利率',
  disability: '伤残赔偿',
  death: '死亡赔偿',
  dependents: '被扶养人生活费',
};

const VARIANT_LABELS: Readonly<Record<string, string>> = { fixed: '固定年利率', lpr: 'LPR 倍数' };

const compoundLabel = (key: string, property: Json): string => text(property['description']) ?? KNOWN_LABELS[key] ?? key;

const SCALAR_TYPES = new Set([undefined, 'string', 'number', 'integer', 'boolean']);

function scalarField(key: string, property: Json, required: boolean): ScalarField | null {
  const type = property['type'];
  if (!SCALAR_TYPES.has(type as string | undefined) || 'oneOf' in property) return null;
  const kind: ScalarKind =
    type === 'boolean' ? 'boolean' : type === 'integer' ? 'integer' : type === 'number' ? 'number' : property['format'] === 'date' ? 'date' : 'text';
  const fallback = property['default'];
  const defaultValue =
    kind === 'boolean'
      ? fallback === true
      : typeof fallback === 'string' || typeof fallback === 'number'
        ? String(fallback)
        : '';
  return { shape: 'scalar', key, label: text(property['description']) ?? key, kind, required, defaultValue };
}

/** The scalar properties of an object schema; nested objects and arrays are left out. */
function scalarFields(schema: Json, skip: ReadonlySet<string> = new Set()): ScalarField[] {
  const required = requiredKeys(schema);
  return propertiesOf(schema)
    .filter(([key]) => !skip.has(key))
    .map(([key, property]) => scalarField(key, property, required.has(key)))
    .filter((field): field is ScalarField => field !== null);
}

function variantField(key: string, property: Json, required: boolean): VariantField | null {
  const options = Array.isArray(property['oneOf']) ? property['oneOf'].filter(isObject) : [];
  const variants: Variant[] = [];
  for (const option of options) {
    const kindSchema = isObject(option['properties']) ? option['properties']['kind'] : undefined;
    const kind = isObject(kindSchema) ? text(kindSchema['const']) : undefined;
    if (kind === undefined) continue;
    variants.push({ kind, label: VARIANT_LABELS[kind] ?? kind, fields: scalarFields(option, new Set(['kind'])) });
  }
  if (variants.length === 0) return null;
  return { shape: 'variant', key, label: compoundLabel(key, property), required, variants };
}

/** One field per top-level property, in order; properties that fit no shape are left out. */
export function buildServerForm(inputSchema: unknown): ServerField[] {
  if (!isObject(inputSchema)) return [];
  const required = requiredKeys(inputSchema);
  const fields: ServerField[] = [];
  for (const [key, property] of propertiesOf(inputSchema)) {
    const isRequired = required.has(key);
    let field: ServerField | null;
    if ('oneOf' in property) {
      field = variantField(key, property, isRequired);
    } else if (property['type'] === 'object') {
      field = isObject(property['properties'])
        ? { shape: 'group', key, label: compoundLabel(key, property), required: isRequired, fields: scalarFields(property) }
        : null;
    } else if (property['type'] === 'array') {
      const items = property['items'];
      field =
        isObject(items) && (items['type'] ?? 'object') === 'object' && isObject(items['properties'])
          ? { shape: 'list', key, label: compoundLabel(key, property), required: isRequired, fields: scalarFields(items) }
          : null;
    } else {
      field = scalarField(key, property, isRequired);
    }
    if (field) fields.push(field);
  }
  return fields;
}

/**
 * How a text scalar is typed and read: money when it is a number labelled in yuan ("本金（元）"),
 * a date, a plain number, or free text.
 */
export function scalarInputKind(field: ScalarField): 'amount' | 'date' | 'number' | 'text' | 'boolean' {
  switch (field.kind) {
    case 'boolean':
      return 'boolean';
    case 'date':
      return 'date';
    case 'number':
    case 'integer':
      return field.label.endsWith('（元）') ? 'amount' : 'number';
    case 'text':
      return 'text';
  }
}
