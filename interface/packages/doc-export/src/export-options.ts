/** How far an export has come: reading the Markdown, laying out its blocks (`done` from 0 to 1), writing the file. */
export type ExportProgress = { stage: 'read' } | { stage: 'layout'; done: number } | { stage: 'write' };

export interface ExportOptions {
  /** The export day (date, document number); today when not given. */
  date?: Date;
  /** Told as the export moves on; called once per top-level block while laying out. */
  onProgress?: (progress: ExportProgress) => void;
}

/** Runs `each` over the top-level blocks, reporting the share done after each. */
export function eachReported<T>(blocks: readonly T[], options: ExportOptions, each: (block: T) => void): void {
  const report = options.onProgress;
  blocks.forEach((block, k) => {
    each(block);
    report?.({ stage: 'layout', done: (k + 1) / blocks.length });
  });
}
