export {
  applySelection,
  countChanges,
  diffLines,
  MAX_TABLE_CELLS,
  type Hunk,
  type Selection,
} from './diff-lines.ts';
export {
  compareSections,
  contentLines,
  mergeReview,
  type ComparableContent,
  type SectionReview,
} from './sections.ts';
