// The PDF export: Markdown laid out as a Chinese legal document on A4 pages.
import { coverTexts, documentNumberText, footerFirmLine, letterheadLines, signatureLines } from '../fixed-texts.ts';
import { decodeImageDataUrl } from '../images.ts';
import { plainText, readMarkdown, type Block } from '../markdown.ts';
import { eachReported, type ExportOptions } from '../export-options.ts';
import type { DocStyle } from '../style.ts';
import { effectiveLayout, type EffectiveLayout } from '../templates.ts';
import { createLayoutWriter } from './layout-writer.ts';
import type { ParagraphStyle, PdfPageWriter } from './page-writer.ts';


const LIST_ITEM_INDENT = 14;
const NESTED_LIST_INDENT = 18;
const QUOTE_INDENT = 14;

export async function exportPdf(
  markdown: string,
  title: string,
  fontBytes: Uint8Array,
  style: DocStyle,
  options: ExportOptions = {},
): Promise<Uint8Array> {
  const date = options.date ?? new Date();
  const layout = effectiveLayout(style);
  const writer = await createLayoutWriter(fontBytes, layout);
  writer.doc.setTitle(title.trim() === '' ? 'Tavio文书' : title.trim());

  let coverPages = 0;
  if (layout.cover) {
    await writeCover(writer, style, title, date);
    coverPages = writer.pageCount;
    writer.newPage();
  }
  if (layout.letterheadOnFirstPage) await writeLetterhead(writer, style, date);
  if (title.trim() !== '') writer.title(title.trim(), layout.titleSize);

  options.onProgress?.({ stage: 'read' });
  const body = new BodyWriter(writer, layout);
  eachReported(readMarkdown(markdown), options, (block) => body.blocks([block], 0));

  const signature = signatureLines(style, layout.signature, date);
  if (signature.length > 0) {
    writer.gap(12);
    for (const line of signature) writer.paragraph(line, { size: layout.bodySize, leading: layout.lineHeight, after: 2, align: 'right' });
  }

  options.onProgress?.({ stage: 'write' });
  writer.finish({
    header: layout.header,
    footer: layout.footer,
    firmName: style.letterhead.firmName,
    title: title.trim(),
    footerFirmLine: footerFirmLine(style),
    skipPages: coverPages,
  });
  return writer.save();
}

export async function writeLogo(writer: PdfPageWriter, style: DocStyle, width: number, height: number): Promise<void> {
  // A stored logo that is not really a PNG or JPEG is left out rather than failing the export.
  const logo = style.letterhead.logo === '' ? null : decodeImageDataUrl(style.letterhead.logo);
  if (!logo) return;
  try {
    await writer.image(logo.bytes, { width, height });
  } catch {
    // An undecodable picture costs the letterhead its logo, not the export.
  }
}

async function writeCover(writer: PdfPageWriter, style: DocStyle, title: string, date: Date): Promise<void> {
  const cover = coverTexts(style, title.trim(), date);
  const centred = (size: number, bold = false, after = 0): ParagraphStyle => ({ size, bold, leading: 1.4, after, align: 'center' });
  writer.gap(40);
  await writeLogo(writer, style, 160, 70);
  if (cover.firmName !== '') writer.paragraph(cover.firmName, centred(14, true));
  writer.gap(200);
  if (cover.title !== '') writer.paragraph(cover.title, centred(26, true, 24));
  if (cover.documentNumber !== '') writer.paragraph(cover.documentNumber, centred(12));
  if (cover.date !== '') {
    // A long title may leave less than the usual gap; the date still belongs on the cover.
    writer.gap(Math.max(0, Math.min(260, writer.spaceLeft - 12 * 1.4)));
    writer.paragraph(cover.date, centred(12));
  }
}

async function writeLetterhead(writer: PdfPageWriter, style: DocStyle, date: Date): Promise<void> {
  const { firmName, contact } = letterheadLines(style);
  await writeLogo(writer, style, 130, 46);
  if (firmName !== '') writer.paragraph(firmName, { size: 18, bold: true, leading: 1.4, after: 2, align: 'center' });
  if (contact !== '') writer.paragraph(contact, { size: 9, leading: 1.4, after: 2, align: 'center' });
  writer.rule();
  const number = documentNumberText(style, date);
  if (number !== '') {
    writer.gap(6);
    writer.paragraph(number, { size: 11, leading: 1.4, after: 2 });
  }
  writer.gap(10);
}

/** Lays out the Markdown blocks; inline formatting is not kept in the PDF. */
export class BodyWriter {
  constructor(private readonly writer: PdfPageWriter, private readonly layout: EffectiveLayout) {}

  private body(indent: number, firstLine: boolean): ParagraphStyle {
    const { bodySize, lineHeight, firstLineIndent } = this.layout;
    return {
      size: bodySize,
      leading: lineHeight,
      after: 6,
      indent,
      firstLineIndent: firstLine && firstLineIndent ? 2 * bodySize : 0,
    };
  }

  /** `indent` is the left indent of the surrounding container; nested containers drop the first-line indent. */
  blocks(blocks: readonly Block[], indent: number): void {
    for (const block of blocks) this.block(block, indent);
  }

  private block(block: Block, indent: number): void {
    const writer = this.writer;
    const topLevel = indent === 0;
    switch (block.kind) {
      case 'heading':
        writer.gap(6);
        writer.paragraph(plainText(block.runs), {
          size: Math.max(11, 17 - 1.5 * block.depth), bold: true, leading: 1.4, after: 4, indent,
        });
        return;
      case 'paragraph':
        writer.paragraph(plainText(block.runs), this.body(indent, topLevel));
        return;
      case 'list':
        this.list(block.items, indent);
        writer.gap(4);
        return;
      case 'table':
        writer.gap(4);
        writer.table(block.rows.map((row) => row.map(plainText)));
        return;
      case 'quote':
        this.blocks(block.blocks, indent + QUOTE_INDENT);
        return;
      case 'code':
        writer.paragraph(block.text, this.body(indent + QUOTE_INDENT, false));
        return;
      case 'rule':
        writer.paragraph('', this.body(indent, false));
        return;
      case 'text':
        writer.paragraph(block.text, this.body(indent, topLevel));
        return;
    }
  }

  private list(items: readonly { marker: string; blocks: Block[] }[], listIndent: number): void {
    const itemIndent = listIndent + LIST_ITEM_INDENT;
    for (const item of items) {
      let marker = item.marker;
      for (const block of item.blocks) {
        if (block.kind === 'paragraph' || block.kind === 'text') {
          const text = block.kind === 'paragraph' ? plainText(block.runs) : block.text;
          this.writer.paragraph(text, { ...this.body(itemIndent, false), after: 2 }, marker);
        } else if (block.kind === 'list') {
          if (marker !== '') this.writer.paragraph('', { ...this.body(itemIndent, false), after: 2 }, marker);
          this.list(block.items, listIndent + NESTED_LIST_INDENT);
          this.writer.gap(4);
        } else {
          if (marker !== '') this.writer.paragraph('', { ...this.body(itemIndent, false), after: 2 }, marker);
          this.block(block, itemIndent);
        }
        marker = '';
      }
      if (marker !== '') this.writer.paragraph('', { ...this.body(itemIndent, false), after: 2 }, marker);
    }
  }
}
