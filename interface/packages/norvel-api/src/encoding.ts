// A lone surrogate has no UTF-8 form; it travels as U+FFFD instead of making the encoder throw.
const LONE_SURROGATE = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;

/** URI-component encoding of a value's text form (letters, digits and -_.!~*'() stand as they are). */
export function encodeComponent(value: unknown): string {
  return encodeURIComponent(String(value).replace(LONE_SURROGATE, '\ufffd'));
}

/**
 * Tagged path template: literal pieces stand as written, each inserted value travels as one
 * encoded segment, so an id holding "/" or "?" cannot change the path.
 */
export function encodePath(strings: TemplateStringsArray, ...values: unknown[]): string {
  let path = strings[0] ?? '';
  values.forEach((value, index) => {
    path += encodeComponent(value) + (strings[index + 1] ?? '');
  });
  return path;
}

export type QueryValue = string | number | boolean | null | undefined | readonly (string | number | boolean)[];
export type QueryRecord = Readonly<Record<string, QueryValue>>;

function queryValueText(value: Exclude<QueryValue, null | undefined>): string {
  if (Array.isArray(value)) return value.map((item) => String(item)).join(',');
  return String(value);
}

/** Query record to query text: "" or "?" + name=value pairs in insertion order, null members skipped. */
export function buildQuery(query?: QueryRecord | null): string {
  if (!query) return '';
  const pairs: string[] = [];
  for (const [name, value] of Object.entries(query)) {
    if (value === null || value === undefined) continue;
    pairs.push(`${encodeComponent(name)}=${encodeComponent(queryValueText(value))}`);
  }
  return pairs.length === 0 ? '' : `?${pairs.join('&')}`;
}
