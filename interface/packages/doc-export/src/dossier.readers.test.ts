// The dossier judged by real readers: qpdf checks the structure and the bookmarks, poppler
// reads the page numbers, the table of contents and the appended originals.
import { createRequire } from 'node:module';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buildDossier, DOSSIER_UNREADABLE_REASON, normalizeDocStyle, type DossierInput } from './index.ts';
import { makePng } from './test-support/png.ts';
import { pdfOutline, pdfPageCount, pdfPageTexts, qpdfCheck, readBytes, scratchDir, solid, writeScratch } from './test-support/readers.ts';

const require = createRequire(import.meta.url);
const font = readBytes(require.resolve('@fontsource/noto-serif-sc/files/noto-serif-sc-chinese-simplified-400-normal.woff'));

async function originalPdf(pages: number): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  const helvetica = await doc.embedFont(StandardFonts.Helvetica);
  for (let k = 1; k <= pages; k++) doc.addPage([595, 842]).drawText(`ORIGINAL PAGE ${k}`, { x: 60, y: 700, size: 20, font: helvetica });
  return doc.save();
}

describe('the dossier', () => {
  const scratch = scratchDir('tavio-dossier-');
  let path = '';
  let pages: string[] = [];

  beforeAll(async () => {
    const input: DossierInput = {
      title: '张三诉李四民间借贷纠纷',
      caseNo: '（2026）京0105民初123号',
      court: '北京市朝阳区人民法院',
      cause: '民间借贷纠纷',
      caseType: '民事',
      role: '原告',
      parties: [{ side: '我方', role: '原告', name: '张三' }, { side: '对方', role: '被告', name: '李四' }],
      summaryMarkdown: '## 办案要点\n\n- 借条原件已核对',
      documents: [
        { title: '借款合同', category: '合同', date: '3月5日', source: { kind: 'pdf', bytes: await originalPdf(5) } },
        { title: '转账截图', category: '转账凭证', date: '3月6日', source: { kind: 'image', type: 'png', bytes: makePng(40, 60) } },
        { title: '损坏的扫描件', category: '证据', date: '3月7日', source: { kind: 'pdf', bytes: new TextEncoder().encode('%PDF-1.4 broken') } },
        { title: '答辩意见.docx', category: '答辩状', date: '3月8日', source: { kind: 'placeholder', reason: '该格式无法合并进卷宗，原件仍保存在案件材料中' } },
      ],
    };
    const bytes = await buildDossier(input, font, normalizeDocStyle({ letterhead: { firmName: '某某律师事务所', lawyer: '王律师' } }), {
      date: new Date(2026, 2, 9),
    });
    path = writeScratch(scratch.dir, 'dossier.pdf', bytes);
    pages = pdfPageTexts(path);
  }, 60_000);
  afterAll(() => scratch.remove());

  it('is a sound PDF whose pages are numbered through, originals included', () => {
    qpdfCheck(path);
    const total = pdfPageCount(path);
    // Cover, registration table, contents, summary, 5 original pages, image, 2 placeholders.
    expect(total).toBe(12);
    pages.forEach((page, k) => expect(solid(page)).toContain(solid(`第 ${k + 1} 页 / 共 ${total} 页`)));
    expect(pages[4]).toContain('ORIGINAL PAGE 1');
    expect(pages[8]).toContain('ORIGINAL PAGE 5');
  });

  it('lists the originals with the pages they start and end on, and says why one is missing', () => {
    expect(solid(pages[0]!)).toContain('案卷');
    expect(solid(pages[0]!)).toContain('当事人：张三（我方·原告）、李四（对方·被告）');
    expect(solid(pages[0]!)).toContain('材料份数：4份');
    expect(solid(pages[1]!)).toContain('案卷材料登记表');
    const contents = solid(pages[2]!);
    expect(contents).toContain('卷内目录');
    expect(contents).toContain('1借款合同59');
    expect(contents).toContain('2转账截图1010');
    expect(contents).toContain('3损坏的扫描件1111');
    expect(solid(pages[3]!)).toContain('办案要点');
    expect(solid(pages[10]!)).toContain(solid(DOSSIER_UNREADABLE_REASON));
    expect(solid(pages[11]!)).toContain('答辩意见.docx');
  });

  it('opens on bookmarks that lead to each part', () => {
    const outline = pdfOutline(path).map((entry) => [entry.title, entry.destpageposfrom1]);
    expect(outline).toEqual([
      ['封面', 1], ['案卷材料登记表', 2], ['卷内目录', 3], ['办案小结', 4],
      ['借款合同', 5], ['转账截图', 10], ['损坏的扫描件', 11], ['答辩意见.docx', 12],
    ]);
  });
});
