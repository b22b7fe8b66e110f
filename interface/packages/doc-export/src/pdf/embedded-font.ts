// Embeds the one export font, whole, into a PDF document, doing the work that depends only on
// the font once per font and run instead of once per document: compressing its bytes (several
// MB), listing its glyphs (for the widths array and the text map that lets readers copy the
// text) and compressing that text map. Text is encoded glyph by glyph through `GlyphCodes`.
import { zlibSync } from 'fflate';
import { PDFHexString, type PDFDocument, type PDFFont } from 'pdf-lib';
import { GlyphCodes } from './glyph-codes.ts';

interface FontParts {
  /** The font file zlib-compressed, made before the first document with it is embedded. */
  packedFont?: Uint8Array;
  /** The library's lazily filled list of every glyph of the font, taken from the first document. */
  glyphList?: unknown;
  textMap?: { text: string; packed: Uint8Array };
}

const partsByFont = new WeakMap<Uint8Array, FontParts>();

/** The library's whole-font embedder keeps its glyph list in a member of its own. */
interface WholeFontEmbedder {
  glyphCache: unknown;
}

export async function embedWholeFont(doc: PDFDocument, fontBytes: Uint8Array): Promise<{ font: PDFFont; glyphs: GlyphCodes }> {
  let parts = partsByFont.get(fontBytes);
  if (!parts) {
    parts = {};
    partsByFont.set(fontBytes, parts);
  }
  parts.packedFont ??= await deflate(fontBytes);
  const glyphs = GlyphCodes.of(fontBytes);
  doc.registerFontkit({ create: () => glyphs.font });
  reuseCompressedParts(doc, fontBytes, parts);
  const font = await doc.embedFont(fontBytes, { subset: false });
  const embedder = (font as unknown as { embedder: WholeFontEmbedder }).embedder;
  if (parts.glyphList) embedder.glyphCache = parts.glyphList;
  else parts.glyphList = embedder.glyphCache;
  font.encodeText = (text) => PDFHexString.of(glyphs.hex(text));
  return { font, glyphs };
}

/**
 * The library deflates the font and its text map for each document; they are the same for
 * every document with this font, so they are deflated once. Other streams take the library's path.
 */
function reuseCompressedParts(doc: PDFDocument, fontBytes: Uint8Array, parts: FontParts): void {
  const context = doc.context;
  const deflate = context.flateStream.bind(context);
  context.flateStream = (contents, dict = {}) => {
    let packed: Uint8Array | undefined;
    if (contents === fontBytes) {
      packed = parts.packedFont;
    } else if (typeof contents === 'string' && contents.includes('/CMapName /Adobe-Identity-UCS def')) {
      if (parts.textMap?.text !== contents) parts.textMap = { text: contents, packed: zlibSync(new TextEncoder().encode(contents)) };
      packed = parts.textMap.packed;
    }
    return packed ? context.stream(packed, { ...dict, Filter: 'FlateDecode' }) : deflate(contents, dict);
  };
}

/**
 * Zlib-compressed bytes, through the platform's own compressor where there is one (browsers,
 * workers and Node have it): it packs the several MB of font many times faster than script.
 */
async function deflate(bytes: Uint8Array): Promise<Uint8Array> {
  if (typeof CompressionStream === 'function') {
    try {
      const stream = new Blob([bytes as Uint8Array<ArrayBuffer>]).stream().pipeThrough(new CompressionStream('deflate'));
      return new Uint8Array(await new Response(stream).arrayBuffer());
    } catch {
      // compressed in script below
    }
  }
  return zlibSync(bytes);
}
