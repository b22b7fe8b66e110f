import type { JsonRecord } from '@tavio/norvel-api';
import { text } from '../../../../../frame/cases/snapshot';

/** Citation markers such as [L1], [M3#S2], several in a row, are dropped wherever overview text shows. */
export function withoutMarkers(value: unknown): string {
  return text(value).replace(/\[[A-Z]\d+(?:#S\d+)?\]/g, '').trim();
}

/** "M3" → "材料 3", "M3#S2" → "材料 3 第 2 段"; anything else unchanged. */
export function anchorText(anchor: string): string {
  const match = /^M(\d+)(?:#S(\d+))?$/.exec(anchor);
  if (!match) return anchor;
  return match[2] ? `材料 ${match[1]} 第 ${match[2]} 段` : `材料 ${match[1]}`;
}

const keyOrder = ['summary', 'issue', 'claims', 'defenses', 'evidenceMap', 'risks', 'missingFacts'];

/** Paragraphs in display order; a key not in the list sorts first. */
export function orderedParagraphs(paragraphs: readonly JsonRecord[]): JsonRecord[] {
  const rank = (p: JsonRecord) => keyOrder.indexOf(text(p.key));
  return paragraphs
    .map((p, index) => ({ p, index }))
    .sort((a, b) => rank(a.p) - rank(b.p) || a.index - b.index)
    .map((entry) => entry.p);
}

/** "证据：材料 1、材料 2 第 3 段 · 原件在我方", leaving out empty parts; null when there is nothing. */
export function evidenceLine(entry: JsonRecord): string | null {
  const anchors = Array.isArray(entry.anchors) ? (entry.anchors as unknown[]).map((a) => anchorText(text(a))).filter(Boolean) : [];
  const note = text(entry.note).trim();
  if (anchors.length === 0 && !note) return null;
  return `证据：${[anchors.join('、'), note].filter(Boolean).join(' · ')}`;
}
