// Line-level comparison by longest common subsequence.

export type Hunk =
  | { kind: 'equal'; lines: string[] }
  | { kind: 'change'; removed: string[]; added: string[] };

/** true = take the new lines of that change hunk; a missing entry counts as true. */
export type Selection = readonly (boolean | undefined)[];

/**
 * Above this many table cells the texts are not compared line by line: the
 * table of (m + 1) × (n + 1) 32-bit counts would outgrow about 16 MB.
 */
export const MAX_TABLE_CELLS = 4_000_000;

export function diffLines(oldLines: readonly string[], newLines: readonly string[]): Hunk[] {
  const m = oldLines.length;
  const n = newLines.length;
  if (m === 0 && n === 0) return [];
  if (m * n > MAX_TABLE_CELLS) {
    return [{ kind: 'change', removed: [...oldLines], added: [...newLines] }];
  }

  // lcs[i * width + j] = length of the longest common subsequence of old[i…] and new[j…].
  const width = n + 1;
  const lcs = new Uint32Array((m + 1) * width);
  for (let i = m - 1; i >= 0; i--) {
    for (let j = n - 1; j >= 0; j--) {
      const here = i * width + j;
      if (oldLines[i] === newLines[j]) {
        lcs[here] = lcs[here + width + 1]! + 1;
      } else {
        const down = lcs[here + width]!;
        const right = lcs[here + 1]!;
        lcs[here] = down >= right ? down : right;
      }
    }
  }

  const builder = new HunkBuilder();
  let i = 0;
  let j = 0;
  while (i < m || j < n) {
    if (i < m && j < n && oldLines[i] === newLines[j]) {
      builder.keep(oldLines[i]!);
      i++;
      j++;
    } else if (j >= n || (i < m && lcs[(i + 1) * width + j]! >= lcs[i * width + j + 1]!)) {
      // Removals win ties, so a change reads "old lines, then new lines".
      builder.remove(oldLines[i]!);
      i++;
    } else {
      builder.add(newLines[j]!);
      j++;
    }
  }
  return builder.finish();
}

export function countChanges(hunks: readonly Hunk[]): number {
  let count = 0;
  for (const hunk of hunks) if (hunk.kind === 'change') count++;
  return count;
}

export function applySelection(hunks: readonly Hunk[], selection: Selection): string[] {
  const lines: string[] = [];
  let changeIndex = 0;
  for (const hunk of hunks) {
    if (hunk.kind === 'equal') {
      lines.push(...hunk.lines);
    } else {
      const accepted = selection[changeIndex] !== false;
      lines.push(...(accepted ? hunk.added : hunk.removed));
      changeIndex++;
    }
  }
  return lines;
}

/** Collects kept, removed and added lines into alternating equal and change hunks. */
class HunkBuilder {
  private readonly hunks: Hunk[] = [];
  private equal: string[] = [];
  private removed: string[] = [];
  private added: string[] = [];

  keep(line: string): void {
    this.closeChange();
    this.equal.push(line);
  }

  remove(line: string): void {
    this.closeEqual();
    this.removed.push(line);
  }

  add(line: string): void {
    this.closeEqual();
    this.added.push(line);
  }

  finish(): Hunk[] {
    this.closeChange();
    this.closeEqual();
    return this.hunks;
  }

  private closeChange(): void {
    if (this.removed.length === 0 && this.added.length === 0) return;
    this.hunks.push({ kind: 'change', removed: this.removed, added: this.added });
    this.removed = [];
    this.added = [];
  }

  private closeEqual(): void {
    if (this.equal.length === 0) return;
    this.hunks.push({ kind: 'equal', lines: this.equal });
    this.equal = [];
  }
}
