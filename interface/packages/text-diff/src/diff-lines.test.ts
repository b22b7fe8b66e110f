import { describe, expect, it } from 'vitest';
import { applySelection, countChanges, diffLines, type Hunk } from './diff-lines.ts';

const eq = (...lines: string[]): Hunk => ({ kind: 'equal', lines });
const ch = (removed: string[], added: string[]): Hunk => ({ kind: 'change', removed, added });

describe('diffLines', () => {
  it.each<[string, string[], string[], Hunk[]]>([
    ['both empty', [], [], []],
    ['identical', ['a', 'b'], ['a', 'b'], [eq('a', 'b')]],
    ['one line replaced', ['a', 'b', 'c'], ['a', 'x', 'c'], [eq('a'), ch(['b'], ['x']), eq('c')]],
    ['swap prefers removal on the tie', ['a', 'b'], ['b', 'a'], [ch(['a'], []), eq('b'), ch([], ['a'])]],
    ['all added', [], ['x', 'y'], [ch([], ['x', 'y'])]],
    ['all removed', ['x', 'y'], [], [ch(['x', 'y'], [])]],
    ['removed lines precede added ones', ['a', 'b', 'c'], ['x', 'y'], [ch(['a', 'b', 'c'], ['x', 'y'])]],
    ['insertion in the middle', ['a', 'c'], ['a', 'b', 'c'], [eq('a'), ch([], ['b']), eq('c')]],
    ['exact text equality', ['a ', 'b'], ['a', 'b'], [ch(['a '], ['a']), eq('b')]],
    ['trailing change', ['a', 'b'], ['a', 'c', 'd'], [eq('a'), ch(['b'], ['c', 'd'])]],
  ])('%s', (_name, oldLines, newLines, expected) => {
    const hunks = diffLines(oldLines, newLines);
    expect(hunks).toEqual(expected);
    // Accepting every change must always rebuild the new text, withdrawing all the old one.
    expect(applySelection(hunks, [])).toEqual(newLines);
    expect(applySelection(hunks, hunks.map(() => false))).toEqual(oldLines);
  });

  it('never puts two hunks of the same kind side by side', () => {
    const oldLines = 'a b c d e f g h'.split(' ');
    const newLines = 'a x c d y z g h q'.split(' ');
    const kinds = diffLines(oldLines, newLines).map((h) => h.kind);
    for (let k = 1; k < kinds.length; k++) expect(kinds[k]).not.toBe(kinds[k - 1]);
  });

  it('compares up to 4,000,000 cells line by line and above that swaps the whole text', () => {
    const lines = (count: number) => Array.from({ length: count }, (_, k) => `第 ${k} 行`);
    const atLimit = diffLines(lines(2000), [...lines(1999), '改']);
    expect(atLimit).toEqual([eq(...lines(1999)), ch(['第 1999 行'], ['改'])]);

    const overLimit = diffLines(lines(2001), lines(2000));
    expect(overLimit).toEqual([ch(lines(2001), lines(2000))]);
    expect(countChanges(overLimit)).toBe(1);
  });
});

describe('applySelection', () => {
  const hunks = diffLines(['a', 'b', 'c', 'd'], ['a', 'B', 'c', 'D']);

  it.each<[string, (boolean | undefined)[], string[]]>([
    ['missing entries accept', [], ['a', 'B', 'c', 'D']],
    ['first withdrawn', [false], ['a', 'b', 'c', 'D']],
    ['second withdrawn', [true, false], ['a', 'B', 'c', 'd']],
    ['undefined accepts', [undefined, false], ['a', 'B', 'c', 'd']],
  ])('%s', (_name, selection, expected) => {
    expect(countChanges(hunks)).toBe(2);
    expect(applySelection(hunks, selection)).toEqual(expected);
  });
});
