// Lays text, rules, pictures and tables onto A4 pages of a PDF with one
// embedded font. The document export and the case dossier both write through it.
import {
  grayscale,
  PDFDocument,
  PDFHexString,
  PDFName,
  type PDFFont,
  type PDFImage,
  type PDFPage,
  type PDFRef,
} from 'pdf-lib';
import { fitIntoBox, imageKind, imagePixelSize, type Size } from '../images.ts';
import type { FooterKind, HeaderKind, Margins } from '../templates.ts';
import { embedWholeFont } from './embedded-font.ts';
import type { GlyphCodes } from './glyph-codes.ts';
import { breakLines } from './line-break.ts';
import { A4_HEIGHT, A4_WIDTH } from './page-constants.ts';


const TEXT_COLOR = grayscale(0.1);
const LINE_COLOR = grayscale(0.6);
const TABLE_HEADER_FILL = grayscale(0.95);
const PAGE_FURNITURE_COLOR = grayscale(0.4);
/** Bold is faked with the one regular font: the text is painted again this far to the right. */
const BOLD_OFFSET = 0.25;
/** Where the baseline sits inside the em box of the CJK font (its descent). */
const BASELINE_IN_EM = 0.12;

const TABLE_TEXT_SIZE = 9.5;
const TABLE_PADDING = 4;
const TABLE_LINE_ADVANCE = 1.45 * TABLE_TEXT_SIZE;

export const UNSUPPORTED_IMAGE_MESSAGE = '只支持 PNG / JPEG 图片';
export const UNREADABLE_PDF_MESSAGE = '无法读取这份 PDF，文件可能已损坏或加密';

export type Align = 'left' | 'center' | 'right';

export interface ParagraphStyle {
  /** Points. */
  size: number;
  bold?: boolean;
  /** Line advance as a multiple of the size; 1.5 when not given. */
  leading?: number;
  /** Space after the paragraph, in points. */
  after?: number;
  /** Left indent of every line, in points. */
  indent?: number;
  /** Extra indent of the first line, in points. */
  firstLineIndent?: number;
  align?: Align;
}

export interface Bookmark {
  title: string;
  pageIndex: number;
}

/** What `finish` puts around the text of each page; left out members mean none. */
export interface PageFurniture {
  header?: HeaderKind;
  footer?: FooterKind;
  /** Header firm-title: the firm at the left, the title at the right. */
  firmName?: string;
  title?: string;
  /** The firm line printed above the page number for footer firm-page. */
  footerFirmLine?: string;
  /** Leading pages (a cover) that get neither header nor footer and are not counted. */
  skipPages?: number;
}

export class PdfPageWriter {
  private page: PDFPage;
  /** Top of the free space on the current page, in points from the page bottom. */
  private y: number;
  private readonly images = new Map<string, { bytes: Uint8Array; image: PDFImage }[]>();

  private constructor(
    readonly doc: PDFDocument,
    private readonly font: PDFFont,
    private readonly glyphs: GlyphCodes,
    readonly margins: Margins,
  ) {
    this.page = this.addA4Page();
    this.y = this.contentTop;
  }

  /** A new document with one empty page; `fontBytes` is a plain TrueType/OpenType font, embedded whole. */
  static async create(fontBytes: Uint8Array, margins: Margins): Promise<PdfPageWriter> {
    const doc = await PDFDocument.create();
    const { font, glyphs } = await embedWholeFont(doc, fontBytes);
    return new PdfPageWriter(doc, font, glyphs, margins);
  }

  get contentWidth(): number {
    return A4_WIDTH - this.margins.left - this.margins.right;
  }

  get pageCount(): number {
    return this.doc.getPageCount();
  }

  /** Index of the last page so far (for a bookmark to a part that starts with `newPage`). */
  get lastPageIndex(): number {
    return this.doc.getPageCount() - 1;
  }

  /** Height left above the bottom margin on the current page. */
  get spaceLeft(): number {
    return this.y - this.margins.bottom;
  }

  private get contentTop(): number {
    return A4_HEIGHT - this.margins.top;
  }

  newPage(): void {
    this.page = this.addA4Page();
    this.y = this.contentTop;
  }

  /** Vertical space; never runs past the bottom margin (the next line then starts a page). */
  gap(points: number): void {
    this.y = Math.max(this.margins.bottom, this.y - points);
  }

  /** Starts a new page when less than `points` is left on this one. */
  private reserve(points: number): void {
    if (this.y - points < this.margins.bottom) this.newPage();
  }

  paragraph(text: string, style: ParagraphStyle, prefix = ''): void {
    const { size, bold = false, leading = 1.5, after = 0, indent = 0, firstLineIndent = 0, align = 'left' } = style;
    const prefixWidth = this.textWidth(prefix, size);
    const width = this.contentWidth - indent;
    const firstWidth = width - prefixWidth - firstLineIndent;
    const lines = breakLines(clean(text), size, width, this.charWidth, firstWidth);
    const advance = size * leading;
    lines.forEach((line, k) => {
      this.reserve(advance);
      this.y -= advance;
      const baseline = this.y + (advance - size) / 2 + size * BASELINE_IN_EM;
      const left = this.margins.left + indent;
      if (k === 0 && prefix !== '') this.drawText(prefix, left, baseline, size, bold);
      const start = k === 0 ? left + prefixWidth + firstLineIndent : left;
      const available = k === 0 ? firstWidth : width;
      const lineWidth = this.textWidth(line, size);
      const x = align === 'center' ? start + (available - lineWidth) / 2
        : align === 'right' ? start + available - lineWidth
          : start;
      this.drawText(line, x, baseline, size, bold);
    });
    this.gap(after);
  }

  title(text: string, size: number): void {
    this.paragraph(text, { size, bold: true, leading: 1.5, align: 'center' });
    this.gap(14);
  }

  rule(): void {
    this.reserve(8);
    this.y -= 4;
    this.page.drawLine({
      start: { x: this.margins.left, y: this.y },
      end: { x: A4_WIDTH - this.margins.right, y: this.y },
      thickness: 0.75,
      color: LINE_COLOR,
    });
    this.y -= 4;
  }

  /** A picture scaled down to fit the box, centred, then 8 pt of space. Unrecognised files are refused. */
  async image(bytes: Uint8Array, box: Size): Promise<void> {
    const image = await this.embedImage(bytes);
    const { width, height } = fitIntoBox(imagePixelSize(bytes), box);
    this.reserve(height);
    this.y -= height;
    this.page.drawImage(image, { x: this.margins.left + (this.contentWidth - width) / 2, y: this.y, width, height });
    this.gap(8);
  }

  /** A grid of equal columns; the first row is the header. Rows taller than the space left continue on the next page. */
  table(rows: readonly (readonly string[])[]): void {
    const columns = Math.max(0, ...rows.map((row) => row.length));
    if (columns === 0) return;
    const columnWidth = this.contentWidth / columns;
    const textWidth = columnWidth - 2 * TABLE_PADDING;
    rows.forEach((row, rowIndex) => {
      const header = rowIndex === 0;
      const cells = Array.from({ length: columns }, (_, c) =>
        breakLines(clean(row[c] ?? ''), TABLE_TEXT_SIZE, textWidth, this.charWidth));
      const lineCount = Math.max(...cells.map((lines) => lines.length));
      let from = 0;
      while (from < lineCount) {
        const fitting = Math.floor((this.y - this.margins.bottom - 2 * TABLE_PADDING) / TABLE_LINE_ADVANCE);
        const wholeRowFitsOnAFreshPage = (lineCount - from) * TABLE_LINE_ADVANCE + 2 * TABLE_PADDING
          <= this.contentTop - this.margins.bottom;
        if (fitting < lineCount - from && (fitting < 1 || (from === 0 && wholeRowFitsOnAFreshPage))) {
          this.newPage();
          continue;
        }
        const to = Math.min(lineCount, from + fitting);
        this.drawTableSlice(cells, from, to, columnWidth, header);
        from = to;
        if (from < lineCount) this.newPage();
      }
    });
    this.gap(8);
  }

  private drawTableSlice(cells: string[][], from: number, to: number, columnWidth: number, header: boolean): void {
    const height = (to - from) * TABLE_LINE_ADVANCE + 2 * TABLE_PADDING;
    const top = this.y;
    const bottom = top - height;
    const left = this.margins.left;
    const right = A4_WIDTH - this.margins.right;
    if (header) {
      this.page.drawRectangle({ x: left, y: bottom, width: right - left, height, color: TABLE_HEADER_FILL });
    }
    cells.forEach((lines, c) => {
      for (let k = from; k < to && k < lines.length; k++) {
        const lineTop = top - TABLE_PADDING - (k - from) * TABLE_LINE_ADVANCE;
        const baseline = lineTop - TABLE_LINE_ADVANCE + (TABLE_LINE_ADVANCE - TABLE_TEXT_SIZE) / 2 + TABLE_TEXT_SIZE * BASELINE_IN_EM;
        this.drawText(lines[k]!, left + c * columnWidth + TABLE_PADDING, baseline, TABLE_TEXT_SIZE, header);
      }
    });
    const line = { thickness: 0.5, color: LINE_COLOR };
    this.page.drawLine({ start: { x: left, y: top }, end: { x: right, y: top }, ...line });
    this.page.drawLine({ start: { x: left, y: bottom }, end: { x: right, y: bottom }, ...line });
    for (let c = 0; c <= cells.length; c++) {
      const x = left + c * columnWidth;
      this.page.drawLine({ start: { x, y: top }, end: { x, y: bottom }, ...line });
    }
    this.y = bottom;
  }

  /**
   * Copies every page of another PDF after the current ones (encryption flags
   * are ignored) and continues at the bottom of the last page. Returns the number of pages added.
   */
  async appendPdf(bytes: Uint8Array): Promise<number> {
    let copied: PDFPage[];
    try {
      const source = await PDFDocument.load(bytes, { ignoreEncryption: true, updateMetadata: false, throwOnInvalidObject: true });
      copied = await this.doc.copyPages(source, source.getPageIndices());
    } catch {
      // The library's own messages name its internals; the reader needs to know which file failed.
      throw new Error(UNREADABLE_PDF_MESSAGE);
    }
    for (const page of copied) this.doc.addPage(page);
    if (copied.length > 0) {
      this.page = copied[copied.length - 1]!;
      this.y = this.margins.bottom;
    }
    return copied.length;
  }

  /** A page holding only the picture, fitted into the content area and centred in it. */
  async imagePage(bytes: Uint8Array): Promise<void> {
    const image = await this.embedImage(bytes);
    this.newPage();
    const areaHeight = this.contentTop - this.margins.bottom;
    const { width, height } = fitIntoBox(imagePixelSize(bytes), { width: this.contentWidth, height: areaHeight });
    this.page.drawImage(image, {
      x: this.margins.left + (this.contentWidth - width) / 2,
      y: this.margins.bottom + (areaHeight - height) / 2,
      width,
      height,
    });
    this.y = this.margins.bottom;
  }

  /** A page that stands in for content that could not be included, saying why. */
  placeholderPage(title: string, reason: string): void {
    this.newPage();
    this.y = A4_HEIGHT * 0.7;
    this.paragraph(title, { size: 16, bold: true, leading: 1.5, after: 10, align: 'center' });
    this.paragraph(reason, { size: 11, align: 'center' });
  }

  /** Bookmarks in order, each opening its page fitted to the window; the reader opens with the bookmark pane. */
  setOutline(bookmarks: readonly Bookmark[]): void {
    if (bookmarks.length === 0) return;
    const context = this.doc.context;
    const pages = this.doc.getPages();
    const outlineRef = context.nextRef();
    const itemRefs: PDFRef[] = bookmarks.map(() => context.nextRef());
    bookmarks.forEach((bookmark, k) => {
      const pageIndex = Math.min(Math.max(0, Math.trunc(bookmark.pageIndex) || 0), pages.length - 1);
      const item = context.obj({
        Title: PDFHexString.fromText(bookmark.title),
        Parent: outlineRef,
        Dest: [pages[pageIndex]!.ref, PDFName.of('Fit')],
      });
      if (k > 0) item.set(PDFName.of('Prev'), itemRefs[k - 1]!);
      if (k < bookmarks.length - 1) item.set(PDFName.of('Next'), itemRefs[k + 1]!);
      context.assign(itemRefs[k]!, item);
    });
    context.assign(outlineRef, context.obj({
      Type: 'Outlines',
      First: itemRefs[0]!,
      Last: itemRefs[itemRefs.length - 1]!,
      Count: bookmarks.length,
    }));
    this.doc.catalog.set(PDFName.of('Outlines'), outlineRef);
    this.doc.catalog.set(PDFName.of('PageMode'), PDFName.of('UseOutlines'));
  }

  /** Headers and footers on every page after the skipped ones, numbered from 1 among themselves. */
  finish(furniture: PageFurniture): void {
    const { header = 'none', footer = 'none', firmName = '', title = '', footerFirmLine = '', skipPages = 0 } = furniture;
    const numbered = this.doc.getPages().slice(skipPages);
    const size = 9;
    numbered.forEach((page, k) => {
      const { width, height } = page.getSize();
      if (header === 'firm-title') {
        const baseline = height - this.margins.top / 2;
        const right = width - this.margins.right;
        this.drawText(firmName, this.margins.left, baseline, size, false, page, PAGE_FURNITURE_COLOR);
        const line = clean(title);
        this.drawText(line, right - this.textWidth(line, size), baseline, size, false, page, PAGE_FURNITURE_COLOR);
        page.drawLine({
          start: { x: this.margins.left, y: baseline - 5 },
          end: { x: right, y: baseline - 5 },
          thickness: 0.5,
          color: PAGE_FURNITURE_COLOR,
        });
      }
      if (footer === 'page' || footer === 'firm-page') {
        const baseline = this.margins.bottom / 2;
        const pageLine = `第 ${k + 1} 页 / 共 ${numbered.length} 页`;
        this.drawCentred(pageLine, baseline, size, page, width);
        if (footer === 'firm-page' && footerFirmLine !== '') {
          this.drawCentred(footerFirmLine, baseline + 1.4 * size, 8, page, width);
        }
      }
    });
  }

  save(): Promise<Uint8Array> {
    return this.doc.save();
  }

  textWidth(text: string, size: number): number {
    let width = 0;
    for (const char of text) width += this.charWidth(char);
    return width * size;
  }

  /** Advance of one character at size 1. */
  private readonly charWidth = (char: string): number => this.glyphs.advance(char);

  private drawCentred(text: string, baseline: number, size: number, page: PDFPage, pageWidth: number): void {
    const line = clean(text);
    this.drawText(line, (pageWidth - this.textWidth(line, size)) / 2, baseline, size, false, page, PAGE_FURNITURE_COLOR);
  }

  private drawText(
    text: string, x: number, y: number, size: number, bold: boolean,
    page: PDFPage = this.page, color = TEXT_COLOR,
  ): void {
    if (text === '') return;
    page.drawText(text, { x, y, size, font: this.font, color });
    if (bold) page.drawText(text, { x: x + BOLD_OFFSET, y, size, font: this.font, color });
  }

  private addA4Page(): PDFPage {
    return this.doc.addPage([A4_WIDTH, A4_HEIGHT]);
  }

  /** The same picture bytes are embedded once per document. */
  private async embedImage(bytes: Uint8Array): Promise<PDFImage> {
    const kind = imageKind(bytes);
    if (!kind) throw new Error(UNSUPPORTED_IMAGE_MESSAGE);
    const key = `${bytes.length}:${sampleHash(bytes)}`;
    const candidates = this.images.get(key) ?? [];
    const known = candidates.find((entry) => sameBytes(entry.bytes, bytes));
    if (known) return known.image;
    const image = kind === 'png' ? await this.doc.embedPng(bytes) : await this.doc.embedJpg(bytes);
    candidates.push({ bytes, image });
    this.images.set(key, candidates);
    return image;
  }
}

/** Control characters other than line breaks have no glyph; tabs read as a space. */
function clean(text: string): string {
  // eslint-disable-next-line no-control-regex
  return text.replace(/\r\n?/g, '\n').replace(/\t/g, ' ').replace(/[\u0000-\u0009\u000b-\u001f\u007f]/g, '');
}

/** A cheap fingerprint over up to 4 KiB spread across the bytes; equal fingerprints are confirmed byte by byte. */
function sampleHash(bytes: Uint8Array): number {
  let hash = 0x811c9dc5;
  const step = Math.max(1, Math.floor(bytes.length / 4096));
  for (let k = 0; k < bytes.length; k += step) hash = Math.imul(hash ^ bytes[k]!, 0x01000193);
  return hash >>> 0;
}

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let k = 0; k < a.length; k++) if (a[k] !== b[k]) return false;
  return true;
}
