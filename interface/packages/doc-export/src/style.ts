// The document-style record: one per computer, kept in the web view's storage.

export const DOC_STYLE_STORAGE_KEY = 'tavio.doc-style.v1';

export const TEMPLATE_IDS = ['standard', 'pleading', 'letter', 'opinion', 'compact'] as const;
export type TemplateId = (typeof TEMPLATE_IDS)[number];

export interface Letterhead {
  firmName: string;
  address: string;
  postalCode: string;
  phone: string;
  lawyer: string;
  licenseNo: string;
  /** Prefix of the document number, e.g. 粤某律函. */
  docNo: string;
  /** A PNG or JPEG data URL, or empty. */
  logo: string;
}

export interface DocStyle {
  template: TemplateId;
  followTemplate: boolean;
  bodyFont: string;
  /** Points. */
  bodySize: number;
  /** Multiple of the single line. */
  lineHeight: number;
  marginMm: number;
  signature: string;
  letterhead: Letterhead;
  showDate: boolean;
  blankLines: boolean;
}

/** The small part of the web view's storage the record needs; injected so this package stays free of the DOM. */
export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

const LETTERHEAD_LIMITS: Record<Exclude<keyof Letterhead, 'logo'>, number> = {
  firmName: 60,
  address: 120,
  postalCode: 10,
  phone: 40,
  lawyer: 40,
  licenseNo: 40,
  docNo: 30,
};

export const LOGO_MAX_CHARS = 400_000;
const LOGO_PATTERN = /^data:image\/(?:png|jpe?g);base64,[A-Za-z0-9+/=]+$/;

export function defaultDocStyle(): DocStyle {
  return {
    template: 'standard',
    followTemplate: true,
    bodyFont: '宋体',
    bodySize: 10.5,
    lineHeight: 1.7,
    marginMm: 20,
    signature: '',
    letterhead: {
      firmName: '', address: '', postalCode: '', phone: '', lawyer: '', licenseNo: '', docNo: '', logo: '',
    },
    showDate: false,
    blankLines: false,
  };
}

export function normalizeDocStyle(value: unknown): DocStyle {
  const defaults = defaultDocStyle();
  const record = isRecord(value) ? value : {};
  return {
    template: isTemplateId(record.template) ? record.template : defaults.template,
    followTemplate: typeof record.followTemplate === 'boolean' ? record.followTemplate : defaults.followTemplate,
    bodyFont: (typeof record.bodyFont === 'string' ? record.bodyFont.trim() : '') || defaults.bodyFont,
    bodySize: numberInRange(record.bodySize, 8, 18, defaults.bodySize),
    lineHeight: numberInRange(record.lineHeight, 1, 3, defaults.lineHeight),
    marginMm: numberInRange(record.marginMm, 10, 40, defaults.marginMm),
    signature: trimmedText(record.signature, 200),
    letterhead: normalizeLetterhead(record.letterhead),
    showDate: typeof record.showDate === 'boolean' ? record.showDate : defaults.showDate,
    blankLines: typeof record.blankLines === 'boolean' ? record.blankLines : defaults.blankLines,
  };
}

function normalizeLetterhead(value: unknown): Letterhead {
  const record = isRecord(value) ? value : {};
  const letterhead = defaultDocStyle().letterhead;
  for (const [key, limit] of Object.entries(LETTERHEAD_LIMITS) as [keyof typeof LETTERHEAD_LIMITS, number][]) {
    letterhead[key] = trimmedText(record[key], limit);
  }
  letterhead.logo = normalizeLogo(record.logo);
  return letterhead;
}

function normalizeLogo(value: unknown): string {
  if (typeof value !== 'string') return '';
  const logo = value.trim();
  return logo.length <= LOGO_MAX_CHARS && LOGO_PATTERN.test(logo) ? logo : '';
}

/** Reads the stored record; anything missing, unreadable or malformed gives the defaults. */
export function readDocStyle(storage: KeyValueStorage | null | undefined): DocStyle {
  try {
    const raw = storage?.getItem(DOC_STYLE_STORAGE_KEY);
    return raw == null ? defaultDocStyle() : normalizeDocStyle(JSON.parse(raw));
  } catch {
    return defaultDocStyle();
  }
}

/** Normalises and stores the record; a failing write is ignored (the record still applies to this export). */
export function saveDocStyle(record: unknown, storage: KeyValueStorage | null | undefined): DocStyle {
  const style = normalizeDocStyle(record);
  try {
    storage?.setItem(DOC_STYLE_STORAGE_KEY, JSON.stringify(style));
  } catch {
    // Storage full or refused: the caller still gets the normalised record.
  }
  return style;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isTemplateId(value: unknown): value is TemplateId {
  return typeof value === 'string' && (TEMPLATE_IDS as readonly string[]).includes(value);
}

function numberInRange(value: unknown, min: number, max: number, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) && value >= min && value <= max ? value : fallback;
}

/** Trimmed text cut to `limit` characters (whole code points, so no surrogate half is left behind). */
function trimmedText(value: unknown, limit: number): string {
  if (typeof value !== 'string') return '';
  const chars = Array.from(value.trim());
  return chars.slice(0, limit).join('');
}
