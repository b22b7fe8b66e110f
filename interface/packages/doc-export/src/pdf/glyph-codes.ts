// Maps characters to the glyphs of the embedded font through its character map alone.
//
// The PDF library shapes every drawn line with the font's layout engine, which for a CJK
// font of several thousand glyphs costs more than the rest of the export together. Chinese
// legal text needs no shaping, and ligatures or localised forms would draw glyphs that the
// character map does not reach, so readers could not copy or search the text ("1" after a
// Latin letter, "fi"): the plain glyph of every character is both right and fast. Codes and
// advances are kept per font for the whole run, so later exports reuse them.
import fontkit, { type Font } from '@pdf-lib/fontkit';

export class GlyphCodes {
  /** The font read once per run; every document embeds it from here. */
  readonly font: Font;
  private readonly hexCodes = new Map<number, string>();
  private readonly advances = new Map<string, number>();

  private constructor(fontBytes: Uint8Array) {
    this.font = fontkit.create(fontBytes);
  }

  private static readonly known = new WeakMap<Uint8Array, GlyphCodes>();

  static of(fontBytes: Uint8Array): GlyphCodes {
    let codes = GlyphCodes.known.get(fontBytes);
    if (!codes) {
      codes = new GlyphCodes(fontBytes);
      GlyphCodes.known.set(fontBytes, codes);
    }
    return codes;
  }

  /** The text as four hex digits per glyph (the font is embedded with the identity encoding). */
  hex(text: string): string {
    let out = '';
    for (const char of text) {
      const codePoint = char.codePointAt(0)!;
      let code = this.hexCodes.get(codePoint);
      if (code === undefined) {
        code = this.font.glyphForCodePoint(codePoint).id.toString(16).toUpperCase().padStart(4, '0');
        this.hexCodes.set(codePoint, code);
      }
      out += code;
    }
    return out;
  }

  /** Advance of one character at size 1. */
  advance(char: string): number {
    let width = this.advances.get(char);
    if (width === undefined) {
      width = this.font.glyphForCodePoint(char.codePointAt(0) ?? 0).advanceWidth / this.font.unitsPerEm;
      this.advances.set(char, width);
    }
    return width;
  }
}
