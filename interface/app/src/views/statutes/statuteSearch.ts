// The statute page's own rules: search history kept on this machine, highlight terms, tags.

export interface HistoryEntry {
  query: string;
  hits: number;
  at: string;
}

export const HISTORY_KEY = 'tavio.statutes.history';
const HISTORY_LIMIT = 30;

function isEntry(value: unknown): value is HistoryEntry {
  if (typeof value !== 'object' || value === null) return false;
  const v = value as Record<string, unknown>;
  return typeof v.query === 'string' && typeof v.hits === 'number' && typeof v.at === 'string';
}

export function readHistory(storage: Pick<Storage, 'getItem'> = localStorage): HistoryEntry[] {
  try {
    const parsed: unknown = JSON.parse(storage.getItem(HISTORY_KEY) ?? '[]');
    return Array.isArray(parsed) ? parsed.filter(isEntry) : [];
  } catch {
    return [];
  }
}

/** The query at the head with its hit count; an older entry of the same query goes. */
export function withSearch(history: readonly HistoryEntry[], query: string, hits: number, at: string): HistoryEntry[] {
  return [{ query, hits, at }, ...history.filter((e) => e.query !== query)].slice(0, HISTORY_LIMIT);
}

export function writeHistory(history: readonly HistoryEntry[], storage: Pick<Storage, 'setItem'> = localStorage): void {
  try {
    storage.setItem(HISTORY_KEY, JSON.stringify(history));
  } catch {
    // Storage that cannot be written keeps no history.
  }
}

/** Pieces of the query of at least two characters, split at spaces and punctuation, once each. */
export function highlightTerms(query: string): string[] {
  const pieces = query.split(/[\s,，。；;、.]+/).map((p) => p.trim()).filter((p) => p.length >= 2);
  return [...new Set(pieces)];
}

export interface Tag {
  label: string;
  tone: 'good' | 'warning' | 'bad';
}

export function hitTags(status: unknown, provenance: unknown): Tag[] {
  const tags: Tag[] = [];
  const s = typeof status === 'string' ? status.toLowerCase() : '';
  if (s === 'effective' || s === 'active' || s === 'in_force') tags.push({ label: '现行有效', tone: 'good' });
  else if (s === 'amended') tags.push({ label: '已修订', tone: 'warning' });
  else if (s === 'repealed' || s === 'expired' || s === 'invalid') tags.push({ label: '已失效', tone: 'bad' });
  if (provenance === 'legacy_unverified') tags.push({ label: '未核验', tone: 'warning' });
  return tags;
}

/** "发布 2021年1月1日", or the raw value, or "发布日期未知". */
export function publicationText(date: unknown): string {
  if (typeof date !== 'string' || !date) return '发布日期未知';
  const parts = date.slice(0, 10).split('-');
  if (parts.length !== 3) return `发布 ${date}`;
  return `发布 ${Number(parts[0])}年${Number(parts[1])}月${Number(parts[2])}日`;
}
