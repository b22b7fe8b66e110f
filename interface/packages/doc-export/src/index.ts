// Word and PDF export of Markdown texts. This entry stays light: the writers
// and their libraries (docx, pdf-lib, the Markdown parser) load only when an
// export starts.
import type { PdfPageWriter } from './pdf/page-writer.ts';
import type { ExportOptions } from './export-options.ts';
import type { DocStyle } from './style.ts';
import type { DossierInput, DossierOptions } from './pdf/dossier.ts';
import type { Margins } from './templates.ts';

export {
  DOC_STYLE_STORAGE_KEY,
  LOGO_MAX_CHARS,
  TEMPLATE_IDS,
  defaultDocStyle,
  normalizeDocStyle,
  readDocStyle,
  saveDocStyle,
  type DocStyle,
  type KeyValueStorage,
  type Letterhead,
  type TemplateId,
} from './style.ts';
export {
  LAYOUT_TEMPLATES,
  effectiveLayout,
  layoutTemplate,
  type EffectiveLayout,
  type FooterKind,
  type HeaderKind,
  type LayoutTemplate,
  type Margins,
  type SignatureKind,
} from './templates.ts';
export {
  BLANK_PLACEHOLDER,
  coverTexts,
  documentNumberText,
  exportDateText,
  exportFileName,
  footerFirmLine,
  letterheadLines,
  signatureLines,
  type CoverTexts,
  type LetterheadLines,
} from './fixed-texts.ts';
export { loadExportFont, type FontLoader } from './font/font-cache.ts';
export type { Align, Bookmark, PageFurniture, ParagraphStyle, PdfPageWriter } from './pdf/page-writer.ts';
export { A4_HEIGHT, A4_WIDTH, mmToPoints } from './pdf/page-constants.ts';

export type { ExportOptions, ExportProgress } from './export-options.ts';
export type { DossierDocument, DossierInput, DossierOptions, DossierParty, DossierSource } from './pdf/dossier.ts';
export { DOSSIER_UNMERGEABLE_REASON, DOSSIER_UNREADABLE_REASON } from './dossier-texts.ts';

/** Bytes of a .docx file. */
export async function exportDocx(markdown: string, title: string, style: DocStyle, options: ExportOptions = {}): Promise<Uint8Array> {
  const { exportDocx: write } = await import('./docx/export-docx.ts');
  return write(markdown, title, style, options);
}

/** Bytes of a PDF file; `fontBytes` is the export font (a WOFF file is unpacked first). */
export async function exportPdf(
  markdown: string,
  title: string,
  fontBytes: Uint8Array,
  style: DocStyle,
  options: ExportOptions = {},
): Promise<Uint8Array> {
  const { exportPdf: write } = await import('./pdf/export-pdf.ts');
  return write(markdown, title, fontBytes, style, options);
}

/** The PDF page writer, for documents assembled from several parts (the case dossier). */
export async function createPdfPageWriter(fontBytes: Uint8Array, margins: Margins): Promise<PdfPageWriter> {
  const [writer, font] = await Promise.all([import('./pdf/page-writer.ts'), import('./font/plain-font.ts')]);
  return writer.PdfPageWriter.create(font.plainFont(fontBytes), margins);
}

/** Bytes of the case dossier PDF (cover, registration table, contents, summary, originals). */
export async function buildDossier(
  input: DossierInput,
  fontBytes: Uint8Array,
  style: DocStyle,
  options: DossierOptions = {},
): Promise<Uint8Array> {
  const { buildDossier: build } = await import('./pdf/dossier.ts');
  return build(input, fontBytes, style, options);
}
