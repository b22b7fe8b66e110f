// The page writer as the case dossier uses it: several parts, other PDFs and
// pictures appended, bookmarks, headers and footers. Judged by qpdf and poppler.
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { unpackWoff } from '../font/woff.ts';
import { makePng } from '../test-support/png.ts';
import {
  pdfOutline, pdfPageCount, pdfPageTexts, pdfWordBoxes, qpdfCheck, readBytes, run, scratchDir, solid, writeScratch,
} from '../test-support/readers.ts';
import { mmToPoints } from './page-constants.ts';
import { PdfPageWriter, UNREADABLE_PDF_MESSAGE } from './page-writer.ts';

const require = createRequire(import.meta.url);
const font = unpackWoff(readBytes(require.resolve('@fontsource/noto-serif-sc/files/noto-serif-sc-chinese-simplified-400-normal.woff')));
const margin = mmToPoints(20);
const margins = { top: margin, right: margin, bottom: margin, left: margin };

const scratch = scratchDir('tavio-writer-');
afterAll(() => scratch.remove());

async function twoPagePdf(): Promise<Uint8Array> {
  const writer = await PdfPageWriter.create(font, margins);
  writer.paragraph('附件甲第一页', { size: 12 });
  writer.newPage();
  writer.paragraph('附件甲第二页', { size: 12 });
  return writer.save();
}

describe('PDF page writer', () => {
  let path = '';
  /** Each page's text without white space, read once. */
  let texts: string[] = [];
  let appended = 0;
  let encryptedAppended = 0;
  const logo = makePng(40, 20);

  beforeAll(async () => {
    const attachment = await twoPagePdf();
    const writer = await PdfPageWriter.create(font, margins);
    // Page 1: a cover that gets neither header nor footer.
    writer.title('案件卷宗', 20);
    await writer.image(logo, { width: 200, height: 50 });
    // Page 2 on: a table long enough to run over pages, with one row taller than a page.
    writer.newPage();
    writer.rule();
    const tallCell = Array.from({ length: 70 }, (_, k) => `长行${k + 1}`).join('\n');
    writer.table([
      ['序号', '名称'],
      ...Array.from({ length: 40 }, (_, k) => [`${k + 1}`, `证据${k + 1}`]),
      ['41', tallCell],
      ['42', '最后一行'],
    ]);
    await writer.image(logo, { width: 200, height: 50 });
    const beforeAppend = writer.pageCount;
    appended = await writer.appendPdf(attachment);
    expect(writer.pageCount).toBe(beforeAppend + appended);
    writer.paragraph('附件之后的说明', { size: 12 });
    await writer.imagePage(logo);
    writer.placeholderPage('缺失的材料', '文件无法读取，已跳过');
    writer.setOutline([
      { title: '封面', pageIndex: 0 },
      { title: '附件甲', pageIndex: beforeAppend },
      { title: '越界的书签', pageIndex: 999 },
    ]);
    writer.finish({ header: 'firm-title', footer: 'firm-page', firmName: '某某律师事务所', title: '案件卷宗', footerFirmLine: '某某律师事务所　·　电话：1', skipPages: 1 });
    path = writeScratch(scratch.dir, 'dossier.pdf', await writer.save());
    texts = pdfPageTexts(path).map(solid);

    // Encryption flags are ignored when pages are copied.
    const encrypted = join(scratch.dir, 'encrypted.pdf');
    run('qpdf', ['--object-streams=disable', '--encrypt', '', 'owner-secret', '256', '--', writeScratch(scratch.dir, 'plain.pdf', attachment), encrypted]);
    const other = await PdfPageWriter.create(font, margins);
    encryptedAppended = await other.appendPdf(readBytes(encrypted));
  }, 60_000);

  it('writes a structurally sound PDF', () => {
    qpdfCheck(path);
  });

  it('continues a table over pages, splitting a row taller than a page, within the margins', () => {
    const pages = texts.length;
    const text = texts.join('');
    for (let k = 1; k <= 40; k++) expect(text).toContain(`证据${k}`);
    for (let k = 1; k <= 70; k++) expect(text).toContain(`长行${k}`);
    expect(text).toContain('最后一行');
    // Poppler measures from the page top. Header and footer lines sit at known baselines;
    // every other word must stay inside the margins.
    const pageHeight = 841.89;
    const furnitureBaselines = [margin / 2, pageHeight - margin / 2, pageHeight - margin / 2 - 1.4 * 9];
    const boxes = pdfWordBoxes(path);
    expect(boxes.length).toBe(pages);
    for (let page = 2; page <= pages; page++) {
      const body = boxes[page - 1]!
        .filter((word) => !furnitureBaselines.some((baseline) => word.yMin < baseline && baseline < word.yMax));
      for (const word of body) {
        expect(word.yMin).toBeGreaterThanOrEqual(margin - 0.5);
        expect(word.yMax).toBeLessThanOrEqual(pageHeight - margin + 0.5);
      }
    }
    const pageOfRow = (needle: string) => texts.findIndex((text) => text.includes(needle));
    expect(pageOfRow('长行70')).toBeGreaterThan(pageOfRow('长行1'));
    expect(pageOfRow('证据40')).toBeGreaterThan(pageOfRow('证据1'));
  });

  it('embeds a picture used twice only once', () => {
    const list = run('pdfimages', ['-list', path]).split('\n').slice(2).filter((line) => line.trim() !== '');
    const objects = new Set(list.map((line) => line.trim().split(/\s+/)[10]));
    expect(list.length).toBe(3); // drawn on the cover, after the table and on its own page
    expect(objects.size).toBe(1);
  });

  it('refuses a damaged PDF with a clear message', async () => {
    const writer = await PdfPageWriter.create(font, margins);
    await expect(writer.appendPdf(new TextEncoder().encode('%PDF-1.7\nnot really'))).rejects.toThrow(UNREADABLE_PDF_MESSAGE);
    expect(writer.pageCount).toBe(1);
  });

  it('appends other PDFs page by page and goes on after them on a new page', () => {
    expect(appended).toBe(2);
    expect(encryptedAppended).toBe(2);
    const attachmentPage = texts.findIndex((text) => text.includes('附件甲第一页'));
    expect(attachmentPage).toBeGreaterThan(0);
    expect(texts[attachmentPage + 1]).toContain('附件甲第二页');
    expect(texts[attachmentPage + 2]).toContain('附件之后的说明');
    // Then the picture page and the placeholder page close the document.
    expect(texts[texts.length - 1]).toContain('缺失的材料文件无法读取，已跳过');
  });

  it('writes bookmarks that open their pages, clamped to the last page, with the bookmark pane shown', () => {
    const pages = texts.length;
    const outline = pdfOutline(path);
    const attachmentPage = texts.findIndex((text) => text.includes('附件甲第一页')) + 1;
    expect(outline.map((entry) => [entry.title, entry.destpageposfrom1])).toEqual([
      ['封面', 1], ['附件甲', attachmentPage], ['越界的书签', pages],
    ]);
    const root = /\/Root (\d+) 0 R/.exec(run('qpdf', ['--show-object=trailer', path]))![1]!;
    expect(run('qpdf', [`--show-object=${root}`, path])).toContain('/PageMode /UseOutlines');
  });

  it('numbers every page after the cover, with header and firm line', () => {
    const pages = texts.length;
    expect(pages).toBe(pdfPageCount(path));
    const cover = texts[0]!;
    expect(cover).not.toMatch(/第\d+页/);
    expect(cover).not.toContain('某某律师事务所');
    for (let page = 2; page <= pages; page++) {
      const text = texts[page - 1]!;
      expect(text).toContain(`第${page - 1}页/共${pages - 1}页`);
      expect(text).toContain('某某律师事务所·电话：1');
      expect(text.startsWith('某某律师事务所案件卷宗')).toBe(true);
    }
  });
});
