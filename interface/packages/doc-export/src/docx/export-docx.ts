// The Word export: Markdown laid out as a Chinese legal document (.docx).
import {
  AlignmentType,
  BorderStyle,
  Document,
  Footer,
  Header,
  HeadingLevel,
  ImageRun,
  Packer,
  PageNumber,
  Paragraph,
  Tab,
  Table,
  TableCell,
  TableRow,
  TabStopType,
  TextRun,
  WidthType,
  type IBorderOptions,
  type IStylesOptions,
  type ISectionOptions,
  type ParagraphChild,
} from 'docx';
import { coverTexts, documentNumberText, footerFirmLine, letterheadLines, signatureLines } from '../fixed-texts.ts';
import { decodeImageDataUrl, fitIntoBox, imagePixelSize } from '../images.ts';
import { readMarkdown, type Block, type ListItem, type TextRun as MarkdownRun } from '../markdown.ts';
import { eachReported, type ExportOptions } from '../export-options.ts';
import type { DocStyle } from '../style.ts';
import { effectiveLayout, type EffectiveLayout } from '../templates.ts';


// Word measures pages in twentieths of a point and type in half-points.
const A4_WIDTH_TWIPS = 11906;
const A4_HEIGHT_TWIPS = 16838;
const CODE_FONT = 'Menlo';
const RULE_BORDER: IBorderOptions = { style: BorderStyle.SINGLE, size: 6, color: '999999', space: 4 };

const HEADINGS = [
  HeadingLevel.HEADING_1, HeadingLevel.HEADING_2, HeadingLevel.HEADING_3,
  HeadingLevel.HEADING_4, HeadingLevel.HEADING_5, HeadingLevel.HEADING_6,
] as const;

export function mmToTwips(mm: number): number {
  return Math.round((mm / 25.4) * 1440);
}

const halfPoints = (points: number) => Math.round(points * 2);

export async function exportDocx(
  markdown: string,
  title: string,
  style: DocStyle,
  options: ExportOptions = {},
): Promise<Uint8Array> {
  const date = options.date ?? new Date();
  const layout = effectiveLayout(style);
  const cleanTitle = title.trim();
  const page = {
    size: { width: A4_WIDTH_TWIPS, height: A4_HEIGHT_TWIPS },
    margin: {
      top: mmToTwips(layout.marginsMm.top),
      right: mmToTwips(layout.marginsMm.right),
      bottom: mmToTwips(layout.marginsMm.bottom),
      left: mmToTwips(layout.marginsMm.left),
    },
  };
  const contentWidth = A4_WIDTH_TWIPS - page.margin.left - page.margin.right;

  const children: (Paragraph | Table)[] = [];
  if (layout.letterheadOnFirstPage) children.push(...letterhead(style, date));
  if (cleanTitle !== '') {
    children.push(new Paragraph({
      alignment: AlignmentType.CENTER,
      spacing: { before: layout.letterheadOnFirstPage ? 240 : 0, after: 240 },
      children: [new TextRun({
        text: cleanTitle,
        bold: true,
        size: halfPoints(layout.titleSize),
        font: layout.id === 'pleading' ? '宋体' : layout.bodyFont,
      })],
    }));
  }
  options.onProgress?.({ stage: 'read' });
  const writer = new BodyWriter(layout, contentWidth);
  eachReported(readMarkdown(markdown), options, (block) => children.push(...writer.blocks([block], false)));
  signatureLines(style, layout.signature, date).forEach((line, k) => {
    children.push(new Paragraph({
      alignment: AlignmentType.RIGHT,
      spacing: { before: k === 0 ? 480 : 60 },
      children: [new TextRun(line)],
    }));
  });

  const body: ISectionOptions = {
    properties: { page: layout.cover ? { ...page, pageNumbers: { start: 1 } } : page },
    headers: layout.header === 'firm-title' ? { default: pageHeader(style, cleanTitle, contentWidth) } : {},
    footers: layout.footer === 'none' ? {} : { default: pageFooter(style, layout) },
    children,
  };
  const sections: ISectionOptions[] = layout.cover
    ? [{ properties: { page }, children: cover(style, cleanTitle, date) }, body]
    : [body];

  const document = new Document({
    title: cleanTitle === '' ? 'Tavio文书' : cleanTitle,
    styles: documentStyles(layout),
    sections,
  });
  options.onProgress?.({ stage: 'write' });
  return new Uint8Array(await Packer.toArrayBuffer(document));
}

function documentStyles(layout: EffectiveLayout): IStylesOptions {
  // Headings in black at sizes that step down with depth, like the PDF export.
  const heading = (depth: number) => ({
    run: { color: '000000', bold: true, italics: false, font: layout.bodyFont, size: halfPoints(Math.max(11, 17 - 1.5 * depth)) },
  });
  return {
    default: {
      document: {
        run: { font: layout.bodyFont, size: halfPoints(layout.bodySize) },
        paragraph: { spacing: { line: Math.round(240 * layout.lineHeight) } },
      },
      heading1: heading(1), heading2: heading(2), heading3: heading(3),
      heading4: heading(4), heading5: heading(5), heading6: heading(6),
    },
  };
}

function pageHeader(style: DocStyle, title: string, contentWidth: number): Header {
  return new Header({
    children: [new Paragraph({
      tabStops: [{ type: TabStopType.RIGHT, position: contentWidth }],
      border: { bottom: RULE_BORDER },
      children: [
        new TextRun({ text: style.letterhead.firmName, size: 18 }),
        new TextRun({ children: [new Tab(), title], size: 18 }),
      ],
    })],
  });
}

function pageFooter(style: DocStyle, layout: EffectiveLayout): Footer {
  const paragraphs: Paragraph[] = [];
  const firmLine = footerFirmLine(style);
  if (layout.footer === 'firm-page' && firmLine !== '') {
    paragraphs.push(new Paragraph({
      alignment: AlignmentType.CENTER,
      spacing: { after: 40 },
      children: [new TextRun({ text: firmLine, size: 16 })],
    }));
  }
  // With a cover the body is its own section: its pages are the numbered ones.
  const total = layout.cover ? PageNumber.TOTAL_PAGES_IN_SECTION : PageNumber.TOTAL_PAGES;
  paragraphs.push(new Paragraph({
    alignment: AlignmentType.CENTER,
    children: [new TextRun({ children: ['第 ', PageNumber.CURRENT, ' 页 / 共 ', total, ' 页'], size: 18 })],
  }));
  return new Footer({ children: paragraphs });
}

function logoRun(style: DocStyle, box: { width: number; height: number }): ImageRun | null {
  const logo = style.letterhead.logo === '' ? null : decodeImageDataUrl(style.letterhead.logo);
  if (!logo) return null;
  const { width, height } = fitIntoBox(imagePixelSize(logo.bytes), box);
  return new ImageRun({
    type: logo.kind,
    data: logo.bytes,
    transformation: { width: Math.max(1, Math.round(width)), height: Math.max(1, Math.round(height)) },
  });
}

function centredLine(text: string, size: number, spacing: { before?: number; after?: number }, bold = false): Paragraph {
  return new Paragraph({
    alignment: AlignmentType.CENTER,
    spacing,
    children: [new TextRun({ text, size: halfPoints(size), bold })],
  });
}

function cover(style: DocStyle, title: string, date: Date): Paragraph[] {
  const texts = coverTexts(style, title, date);
  const paragraphs: Paragraph[] = [];
  const logo = logoRun(style, { width: 220, height: 90 });
  if (logo) paragraphs.push(new Paragraph({ alignment: AlignmentType.CENTER, children: [logo] }));
  if (texts.firmName !== '') paragraphs.push(centredLine(texts.firmName, 14, { after: 120 }, true));
  paragraphs.push(centredLine(texts.title, 26, { before: 3600, after: 480 }, true));
  if (texts.documentNumber !== '') paragraphs.push(centredLine(texts.documentNumber, 12, {}));
  if (texts.date !== '') paragraphs.push(centredLine(texts.date, 12, { before: 4800 }));
  return paragraphs;
}

function letterhead(style: DocStyle, date: Date): Paragraph[] {
  const { firmName, contact } = letterheadLines(style);
  const paragraphs: Paragraph[] = [];
  const logo = logoRun(style, { width: 180, height: 64 });
  if (logo) paragraphs.push(new Paragraph({ alignment: AlignmentType.CENTER, spacing: { after: 120 }, children: [logo] }));
  if (firmName !== '') paragraphs.push(centredLine(firmName, 18, { after: 60 }, true));
  // The contact line carries the rule under the letterhead, so it is written even when empty.
  paragraphs.push(new Paragraph({
    alignment: AlignmentType.CENTER,
    spacing: { after: 120 },
    border: { bottom: RULE_BORDER },
    children: [new TextRun({ text: contact, size: 18 })],
  }));
  const number = documentNumberText(style, date);
  if (number !== '') {
    paragraphs.push(new Paragraph({
      spacing: { before: 200, after: 120 },
      children: [new TextRun({ text: number, size: 22 })],
    }));
  }
  return paragraphs;
}

class BodyWriter {
  constructor(private readonly layout: EffectiveLayout, private readonly contentWidth: number) {}

  /** `nested` blocks (inside quotes and lists) never take the first-line indent. */
  blocks(blocks: readonly Block[], nested: boolean): (Paragraph | Table)[] {
    return blocks.flatMap((block) => this.block(block, nested));
  }

  private block(block: Block, nested: boolean): (Paragraph | Table)[] {
    switch (block.kind) {
      case 'heading':
        return [new Paragraph({
          heading: HEADINGS[Math.min(6, Math.max(1, block.depth)) - 1],
          spacing: { before: 240, after: 120 },
          children: inlineRuns(block.runs),
        })];
      case 'paragraph':
        return [this.paragraph(inlineRuns(block.runs), nested)];
      case 'list':
        return this.list(block.items, 0);
      case 'table':
        return [this.table(block.rows)];
      case 'quote':
        return this.blocks(block.blocks, true);
      case 'code':
        return [new Paragraph({
          spacing: { after: 120 },
          children: textRuns(block.text, { font: CODE_FONT }),
        })];
      case 'rule':
        return [new Paragraph({})];
      case 'text':
        return [this.paragraph(textRuns(block.text, {}), nested)];
    }
  }

  private paragraph(children: ParagraphChild[], nested: boolean): Paragraph {
    const indent = this.layout.firstLineIndent && !nested
      ? { indent: { firstLineChars: 200, firstLine: 2 * this.layout.bodySize * 20 } }
      : {};
    return new Paragraph({ spacing: { after: 120 }, ...indent, children });
  }

  private list(items: readonly ListItem[], depth: number): (Paragraph | Table)[] {
    const out: (Paragraph | Table)[] = [];
    const itemParagraph = (children: ParagraphChild[]) => new Paragraph({
      indent: { left: 360 + 360 * depth },
      spacing: { after: 60 },
      children,
    });
    for (const item of items) {
      let marker: string | null = item.marker;
      const takeMarker = (): ParagraphChild[] => {
        const runs = marker === null ? [] : [new TextRun(marker)];
        marker = null;
        return runs;
      };
      for (const block of item.blocks) {
        if (block.kind === 'paragraph') {
          out.push(itemParagraph([...takeMarker(), ...inlineRuns(block.runs)]));
        } else if (block.kind === 'text') {
          out.push(itemParagraph([...takeMarker(), ...textRuns(block.text, {})]));
        } else {
          if (marker !== null) out.push(itemParagraph(takeMarker()));
          out.push(...(block.kind === 'list' ? this.list(block.items, depth + 1) : this.block(block, true)));
        }
      }
      if (marker !== null) out.push(itemParagraph(takeMarker()));
    }
    return out;
  }

  private table(rows: readonly MarkdownRun[][][]): Table {
    const columns = Math.max(1, ...rows.map((row) => row.length));
    const columnWidth = Math.floor(this.contentWidth / columns);
    return new Table({
      width: { size: columnWidth * columns, type: WidthType.DXA },
      columnWidths: Array.from({ length: columns }, () => columnWidth),
      rows: rows.map((row, r) => new TableRow({
        tableHeader: r === 0,
        children: Array.from({ length: columns }, (_, c) => new TableCell({
          width: { size: columnWidth, type: WidthType.DXA },
          children: [new Paragraph({ children: inlineRuns(row[c] ?? [], r === 0) })],
        })),
      })),
    });
  }
}

interface RunFormat {
  bold?: boolean;
  italics?: boolean;
  font?: string;
}

/** A text with hard line breaks as runs separated by Word line breaks. */
function textRuns(text: string, format: RunFormat): TextRun[] {
  return text.split('\n').map((part, k) => new TextRun({ text: part, ...(k > 0 ? { break: 1 } : {}), ...format }));
}

function inlineRuns(runs: readonly MarkdownRun[], bold = false): TextRun[] {
  return runs.flatMap((run) => textRuns(run.text, {
    ...(run.bold || bold ? { bold: true } : {}),
    ...(run.italic ? { italics: true } : {}),
    ...(run.code ? { font: CODE_FONT } : {}),
  }));
}
