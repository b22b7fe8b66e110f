import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { afterAll, describe, expect, it } from 'vitest';
import { pythonWithFontTools, run, scratchDir, writeScratch } from '../test-support/readers.ts';
import { BROKEN_FONT_MESSAGE, toSfnt, unpackWoff } from './woff.ts';

const require = createRequire(import.meta.url);
const woffPath = require.resolve('@fontsource/noto-serif-sc/files/noto-serif-sc-chinese-simplified-400-normal.woff');
const woff = new Uint8Array(readFileSync(woffPath));

// fontTools decompresses the WOFF itself; every table of our sfnt must match it byte for byte.
const COMPARE_TABLES = `
import json, struct, sys
from fontTools.ttLib import TTFont
woff, sfnt = TTFont(sys.argv[1]), TTFont(sys.argv[2])
raw = open(sys.argv[2], 'rb').read()
version, num, search_range, selector, shift = struct.unpack('>IHHHH', raw[:12])
entries = [struct.unpack('>4sIII', raw[12 + 16 * k:28 + 16 * k]) for k in range(num)]
print(json.dumps({
  'woffTags': sorted(woff.reader.keys()),
  'sfntTags': [tag.decode('latin-1') for tag, _, _, _ in entries],
  'different': [tag for tag in woff.reader.keys() if woff.reader[tag] != sfnt.reader[tag]],
  'flavor': sfnt.flavor,
  'header': [version, num, search_range, selector, shift],
  'misaligned': [tag.decode('latin-1') for tag, _, offset, _ in entries if offset % 4],
  'glyphs': len(sfnt.getGlyphOrder()),
}))
`;

describe('WOFF unpacking', () => {
  const scratch = scratchDir('tavio-woff-');
  afterAll(() => scratch.remove());

  it('gives the same tables as fontTools, in tag order, aligned, with a valid header', () => {
    const sfnt = unpackWoff(woff);
    const sfntPath = writeScratch(scratch.dir, 'font.ttf', sfnt);
    const report = JSON.parse(run(pythonWithFontTools(), ['-c', COMPARE_TABLES, woffPath, sfntPath])) as {
      woffTags: string[]; sfntTags: string[]; different: string[]; flavor: string | null;
      header: number[]; misaligned: string[]; glyphs: number;
    };
    expect(report.different).toEqual([]);
    expect(report.sfntTags).toEqual(report.woffTags);
    expect(report.sfntTags).toContain('glyf');
    expect(report.flavor).toBeNull();
    const numTables = report.sfntTags.length;
    const power = 2 ** Math.floor(Math.log2(numTables));
    expect(report.header).toEqual([0x00010000, numTables, power * 16, Math.log2(power), numTables * 16 - power * 16]);
    expect(report.misaligned).toEqual([]);
    expect(report.glyphs).toBeGreaterThan(7000);
  });

  it('leaves a font that is not WOFF unchanged', () => {
    const plain = unpackWoff(woff);
    expect(toSfnt(plain)).toBe(plain);
  });

  it.each<[string, (bytes: Uint8Array) => Uint8Array]>([
    ['a cut-off file', (bytes) => bytes.subarray(0, 5000)],
    ['a header only', (bytes) => bytes.subarray(0, 44)],
    ['a damaged compressed table', (bytes) => {
      const copy = bytes.slice();
      const view = new DataView(copy.buffer);
      // First table entry: overwrite the start of its compressed data.
      const offset = view.getUint32(44 + 4);
      copy.fill(0xff, offset, offset + 16);
      return copy;
    }],
  ])('refuses %s with a clear message', (_name, damage) => {
    expect(() => unpackWoff(damage(woff))).toThrow(BROKEN_FONT_MESSAGE);
  });
});
