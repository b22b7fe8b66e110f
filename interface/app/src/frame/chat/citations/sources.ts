// Sources of an answer and the markers that cite them: kind letters, anchors, resolution of
// a marker, display titles and the statute meta shown beside an excerpt.

export type SourceKind = 'law' | 'case' | 'material';
export type KindLetter = 'L' | 'C' | 'M';

export interface Source {
  kind: SourceKind;
  sourceId: string;
  anchors: string[];
  title: string;
  articleNo: string | null;
  text: string;
  url: string | null;
  legalStatus: string | null;
  effectiveDate: string | null;
  applicability: string | null;
  note: string | null;
}

export const KIND_ORDER: readonly KindLetter[] = ['L', 'C', 'M'];
export const KIND_LABELS: Readonly<Record<KindLetter, string>> = { L: '法规', C: '案例', M: '材料' };
const KIND_OF_LETTER: Readonly<Record<KindLetter, SourceKind>> = { L: 'law', C: 'case', M: 'material' };

export function letterOf(kind: SourceKind): KindLetter {
  return kind === 'case' ? 'C' : kind === 'material' ? 'M' : 'L';
}

function text(value: unknown): string | null {
  return typeof value === 'string' ? value : null;
}

/** A source record from the service; any other kind counts as a statute. */
export function readSource(value: unknown): Source | null {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const record = value as Record<string, unknown>;
  const kind: SourceKind = record.kind === 'case' || record.kind === 'material' ? record.kind : 'law';
  const anchors = Array.isArray(record.anchors) ? record.anchors.filter((a): a is string => typeof a === 'string') : [];
  return {
    kind,
    sourceId: text(record.sourceId) ?? '',
    anchors,
    title: text(record.title) ?? '',
    articleNo: text(record.articleNo),
    text: text(record.text) ?? '',
    url: text(record.url),
    legalStatus: text(record.legalStatus),
    effectiveDate: text(record.effectiveDate),
    applicability: text(record.applicability),
    note: text(record.verificationNote),
  };
}

export function readSources(values: readonly unknown[]): Source[] {
  return values.map(readSource).filter((s): s is Source => s !== null);
}

const ANCHOR = /^[LCM]\d{1,3}(?:#S\d{1,4})?$/;

/** The anchor of a source: its id in anchor form, else its first anchor, else its kind position. */
export function anchorOf(source: Source, sources: readonly Source[]): string {
  if (ANCHOR.test(source.sourceId)) return source.sourceId;
  if (source.anchors[0]) return source.anchors[0];
  const letter = letterOf(source.kind);
  const position = sources.filter((s) => s.kind === source.kind).indexOf(source) + 1;
  return `${letter}${position}`;
}

/** The source a marker names: by id, by anchor, else the n-th source of its kind. */
export function resolveAnchor(anchor: string, sources: readonly Source[]): Source | null {
  const byId = sources.find((s) => s.sourceId === anchor) ?? sources.find((s) => s.anchors.includes(anchor));
  if (byId) return byId;
  const match = /^([LCM])(\d{1,3})(?:#S\d{1,4})?$/.exec(anchor);
  if (!match) return null;
  const letter = match[1] as KindLetter;
  const withoutSegment = `${letter}${match[2]}`;
  if (withoutSegment !== anchor) {
    const bySegmentless = sources.find((s) => s.sourceId === withoutSegment || s.anchors.includes(withoutSegment));
    if (bySegmentless) return bySegmentless;
  }
  const ofKind = sources.filter((s) => s.kind === KIND_OF_LETTER[letter]);
  return ofKind[Number(match[2]) - 1] ?? null;
}

/** "法规 1", "材料 3 第 2 段". */
export function anchorLabel(anchor: string): string {
  const match = /^([LCM])(\d{1,3})(?:#S(\d{1,4}))?$/.exec(anchor);
  if (!match) return anchor;
  const label = `${KIND_LABELS[match[1] as KindLetter]} ${match[2]}`;
  return match[3] ? `${label} 第 ${match[3]} 段` : label;
}

export function isUncertain(source: Source): boolean {
  return source.applicability === 'uncertain';
}

/** A case title "{name}（{year}）{number}号{court}" shown as the name with its number and court. */
export function splitCaseTitle(title: string): { name: string; meta: string | null } {
  const match = /^(.*?)\s*[（(]\s*(\d{4})\s*[）)]\s*(\S*?号)\s*(.*)$/.exec(title);
  if (!match || !match[1]) return { name: title, meta: null };
  const number = `（${match[2]}）${match[3]}`;
  const court = (match[4] ?? '').trim();
  return { name: match[1].trim(), meta: court ? `${number} · ${court}` : number };
}

export function displayTitle(source: Source): string {
  if (source.kind === 'case') return splitCaseTitle(source.title).name;
  if (source.kind === 'law' && source.articleNo) return `${source.title} ${source.articleNo}`;
  return source.title;
}

export type Validity = 'good' | 'warning' | 'bad' | 'neutral';

export function validityOf(legalStatus: string | null): { text: string; tone: Validity } | null {
  const status = (legalStatus ?? '').trim();
  if (!status) return null;
  if (/失效|废止|废除/.test(status)) return { text: status, tone: 'bad' };
  if (/未生效|尚未/.test(status)) return { text: status, tone: 'warning' };
  if (status.includes('有效')) return { text: status, tone: 'good' };
  return { text: status, tone: 'neutral' };
}

export function effectiveDateText(value: string | null): string | null {
  if (!value) return null;
  const parts = value.slice(0, 10).split('-');
  if (parts.length === 3) return `${parts[0]}年${parts[1]}月${parts[2]}日施行`;
  return `施行 ${value}`;
}

/** The excerpt without a leading copy of its article number and the colon after it. */
export function excerptWithoutArticle(excerpt: string, articleNo: string | null): string {
  const trimmed = excerpt.trim();
  if (!articleNo || !trimmed.startsWith(articleNo)) return trimmed;
  return trimmed.slice(articleNo.length).replace(/^[\s:：]+/, '');
}

/** "2 条法规 · 1 份材料". */
export function retrievalSummary(sources: readonly Source[]): string {
  const count = (kind: SourceKind) => sources.filter((s) => s.kind === kind).length;
  const parts: string[] = [];
  if (count('law')) parts.push(`${count('law')} 条法规`);
  if (count('case')) parts.push(`${count('case')} 条案例`);
  if (count('material')) parts.push(`${count('material')} 份材料`);
  return parts.join(' · ');
}

/**
 * Markers outside fenced code become links the renderer turns into citation buttons:
 * "[L1]" → "[L1](#cite-L1)". "[M3#S2]" names segment 2 of material 3.
 */
export function linkMarkers(markdown: string): string {
  return markdown
    .split(/(```[\s\S]*?(?:```|$))/)
    .map((part, index) =>
      index % 2 === 1 ? part : part.replace(/\[([LCM]\d{1,3}(?:#S\d{1,4})?)\](?!\()/g, (_, anchor: string) => `[${anchor}](#cite-${anchor})`),
    )
    .join('');
}

/** Text without its markers, for views that show AI text without citations. */
export function removeMarkers(text: string): string {
  return text.replace(/(?:\[[A-Z]\d+(?:#S\d+)?\])+/g, '').trim();
}
