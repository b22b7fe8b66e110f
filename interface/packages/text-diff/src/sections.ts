// Review of one rewritten document section: prose and list contents are
// compared line by line; the lawyer's selection rebuilds the content.
import { applySelection, countChanges, diffLines, type Hunk, type Selection } from './diff-lines.ts';

export type ComparableContent =
  | { kind: 'prose'; text: string }
  | { kind: 'list'; items: string[] };

export interface SectionReview {
  /** The kind of the new content; the merged result takes this kind. */
  kind: ComparableContent['kind'];
  hunks: Hunk[];
  changes: number;
}

export function contentLines(content: ComparableContent): string[] {
  return content.kind === 'prose' ? content.text.split('\n') : [...content.items];
}

export function compareSections(before: ComparableContent, after: ComparableContent): SectionReview {
  const oldLines = contentLines(before);
  const newLines = contentLines(after);
  // Across kinds the lines mean different things: offer the whole swap as one change.
  const hunks: Hunk[] = before.kind === after.kind
    ? diffLines(oldLines, newLines)
    : [{ kind: 'change', removed: oldLines, added: newLines }];
  return { kind: after.kind, hunks, changes: countChanges(hunks) };
}

export function mergeReview(review: SectionReview, selection: Selection): ComparableContent {
  const lines = applySelection(review.hunks, selection);
  if (review.kind === 'prose') return { kind: 'prose', text: lines.join('\n') };
  return { kind: 'list', items: lines.filter((line) => line.trim() !== '') };
}
