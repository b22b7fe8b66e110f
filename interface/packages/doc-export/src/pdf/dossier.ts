// The case dossier: cover, registration table, table of contents, case summary, then the
// originals (PDFs appended, pictures as pages, other files as placeholder pages), with
// continuous page numbers and bookmarks.
import { PDFDocument } from 'pdf-lib';
import { DOSSIER_UNREADABLE_REASON } from '../dossier-texts.ts';
import { exportDateText } from '../fixed-texts.ts';
import { readMarkdown } from '../markdown.ts';
import type { DocStyle } from '../style.ts';
import { effectiveLayout } from '../templates.ts';
import { BodyWriter, writeLogo } from './export-pdf.ts';
import { createLayoutWriter } from './layout-writer.ts';
import { UNREADABLE_PDF_MESSAGE, type Bookmark, type ParagraphStyle, type PdfPageWriter } from './page-writer.ts';

export type DossierSource =
  | { kind: 'pdf'; bytes: Uint8Array }
  | { kind: 'image'; type: 'png' | 'jpg'; bytes: Uint8Array }
  | { kind: 'placeholder'; reason: string };

export interface DossierDocument {
  title: string;
  category: string;
  date: string;
  source: DossierSource;
}

export interface DossierParty {
  side: string;
  role: string;
  name: string;
}

export interface DossierInput {
  title: string;
  caseNo: string;
  court: string;
  cause: string;
  caseType: string;
  role: string;
  parties: readonly DossierParty[];
  summaryMarkdown: string;
  documents: readonly DossierDocument[];
}


const TABLE_TITLE: ParagraphStyle = { size: 16, bold: true, leading: 1.5, after: 12, align: 'center' };

/** Pages a source takes: a PDF its page count (1 when it cannot be read), anything else 1. */
export async function sourcePageCount(source: DossierSource): Promise<number> {
  if (source.kind !== 'pdf') return 1;
  try {
    const doc = await PDFDocument.load(source.bytes, { ignoreEncryption: true, updateMetadata: false, throwOnInvalidObject: true });
    return Math.max(1, doc.getPageCount());
  } catch {
    return 1;
  }
}

interface FrontPages {
  registration: number;
  contents: number;
  summary: number | null;
}

async function writeFrontMatter(
  writer: PdfPageWriter,
  input: DossierInput,
  style: DocStyle,
  date: Date,
  pageCounts: readonly number[],
  startPages: readonly number[],
): Promise<FrontPages> {
  const centred = (size: number, leading: number, after: number, bold = false): ParagraphStyle => ({
    size, bold, leading, after, align: 'center',
  });
  writer.gap(30);
  await writeLogo(writer, style, 160, 70);
  const firmName = style.letterhead.firmName;
  if (firmName !== '') writer.paragraph(firmName, centred(14, 1.4, 4, true));
  writer.gap(90);
  writer.paragraph('案　卷', centred(34, 1.4, 16, true));
  if (input.title !== '') writer.paragraph(input.title, centred(16, 1.5, 40));
  const parties = input.parties.map((p) => `${p.name}（${p.side}·${p.role}）`).join('、');
  const rows: [string, string][] = [
    ['案　　号', input.caseNo],
    ['案　　由', input.cause],
    ['审理机关', input.court],
    ['案件类型', input.caseType],
    ['我方角色', input.role],
    ['当 事 人', parties],
    ['承办律师', style.letterhead.lawyer],
    ['律 师 所', style.signature !== '' ? style.signature : firmName],
    ['归档日期', exportDateText(date)],
    ['材料份数', `${input.documents.length} 份`],
  ];
  for (const [label, value] of rows) {
    if (value.trim() === '') continue;
    writer.paragraph(`${label}：${value}`, { size: 12, leading: 1.8, after: 2, indent: 60 });
  }

  writer.newPage();
  const registration = writer.lastPageIndex;
  writer.paragraph('案卷材料登记表', TABLE_TITLE);
  writer.table([
    ['序号', '材料名称', '类别', '归入日期', '页数'],
    ...input.documents.map((d, k) => [String(k + 1), d.title, d.category, d.date, String(pageCounts[k] ?? 1)]),
  ]);

  writer.newPage();
  const contents = writer.lastPageIndex;
  writer.paragraph('卷内目录', TABLE_TITLE);
  writer.table([
    ['序号', '材料名称', '起页', '止页'],
    ...input.documents.map((d, k) => {
      const start = (startPages[k] ?? 0) + 1;
      return [String(k + 1), d.title, String(start), String(start + (pageCounts[k] ?? 1) - 1)];
    }),
  ]);

  let summary: number | null = null;
  if (input.summaryMarkdown.trim() !== '') {
    writer.newPage();
    summary = writer.lastPageIndex;
    writer.paragraph('办案小结', TABLE_TITLE);
    new BodyWriter(writer, effectiveLayout(style)).blocks(readMarkdown(input.summaryMarkdown), 0);
  }
  return { registration, contents, summary };
}

export interface DossierOptions {
  date?: Date;
  /** Called when the layout starts (after page counting). */
  onLayout?: () => void;
}

/** Bytes of the dossier PDF. */
export async function buildDossier(
  input: DossierInput,
  fontBytes: Uint8Array,
  style: DocStyle,
  options: DossierOptions = {},
): Promise<Uint8Array> {
  const date = options.date ?? new Date();
  const layout = effectiveLayout(style);
  const pageCounts = await Promise.all(input.documents.map((d) => sourcePageCount(d.source)));
  options.onLayout?.();

  // The front matter is laid out once only to learn how many pages it takes, so that the
  // table of contents can name the final page numbers.
  const probe = await createLayoutWriter(fontBytes, layout);
  await writeFrontMatter(probe, input, style, date, pageCounts, input.documents.map(() => 0));
  const frontPages = probe.pageCount;
  const startPages: number[] = [];
  let next = frontPages;
  for (const count of pageCounts) {
    startPages.push(next);
    next += count;
  }

  const writer = await createLayoutWriter(fontBytes, layout);
  writer.doc.setTitle(`${input.title || '案件'} · 卷宗`);
  const front = await writeFrontMatter(writer, input, style, date, pageCounts, startPages);
  const documentPages: number[] = [];
  for (const document of input.documents) {
    documentPages.push(writer.pageCount);
    const source = document.source;
    if (source.kind === 'image') {
      try {
        await writer.imagePage(source.bytes);
      } catch {
        writer.placeholderPage(document.title, DOSSIER_UNREADABLE_REASON);
      }
    } else if (source.kind === 'placeholder') {
      writer.placeholderPage(document.title, source.reason);
    } else {
      let appended = 0;
      try {
        appended = await writer.appendPdf(source.bytes);
      } catch (err) {
        if (!(err instanceof Error) || err.message !== UNREADABLE_PDF_MESSAGE) throw err;
      }
      if (appended === 0) writer.placeholderPage(document.title, DOSSIER_UNREADABLE_REASON);
    }
  }

  writer.finish({ footer: 'page' });
  const bookmarks: Bookmark[] = [
    { title: '封面', pageIndex: 0 },
    { title: '案卷材料登记表', pageIndex: front.registration },
    { title: '卷内目录', pageIndex: front.contents },
  ];
  if (front.summary !== null) bookmarks.push({ title: '办案小结', pageIndex: front.summary });
  input.documents.forEach((d, k) => bookmarks.push({ title: d.title, pageIndex: documentPages[k]! }));
  writer.setOutline(bookmarks);
  return writer.save();
}
