// Exports every template to PDF and Word once, then lets real readers judge
// the files: qpdf checks the PDF structure, poppler reads texts, page counts
// and positions, LibreOffice opens the Word files and lays them out.
import { mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { exportDocx, exportPdf, loadExportFont, normalizeDocStyle, TEMPLATE_IDS, type TemplateId } from './index.ts';
import { makePng, pngDataUrl } from './test-support/png.ts';
import {
  pdfPageCount, pdfPageTexts, pdfWordBoxes, qpdfCheck, readBytes, run, scratchDir, solid, writeScratch,
} from './test-support/readers.ts';
import { CHINESE_RUN, LONG_WORD, longMarkdown, SAMPLE_MARKDOWN } from './test-support/sample-markdown.ts';

const require = createRequire(import.meta.url);
const fontPath = require.resolve('@fontsource/noto-serif-sc/files/noto-serif-sc-chinese-simplified-400-normal.woff');
let fontLoads = 0;
const loadFont = async () => {
  fontLoads++;
  return readBytes(fontPath);
};

const DAY = new Date(2026, 2, 7);
const FIRM = '广东某某律师事务所';
const FULL_LETTERHEAD = {
  firmName: FIRM, address: '广州市天河区某路1号', postalCode: '510000', phone: '020-12345678',
  lawyer: '张三', licenseNo: '14401201910000001', docNo: '粤某律函', logo: pngDataUrl(makePng(60, 20)),
};
const TITLE = '买卖合同纠纷起诉状';

interface ExportCase {
  record: object;
  markdown: string;
  title: string;
}

const CASES: Record<string, ExportCase> = {
  ...Object.fromEntries(TEMPLATE_IDS.map((template) => [template, {
    record: { template, showDate: true, signature: '某某律师', letterhead: FULL_LETTERHEAD },
    markdown: SAMPLE_MARKDOWN,
    title: TITLE,
  }])),
  'letter-blank-on': { record: { template: 'letter', blankLines: true, letterhead: { firmName: FIRM } }, markdown: '正文。', title: '律师函' },
  'letter-blank-off': { record: { template: 'letter', blankLines: false, letterhead: { firmName: FIRM } }, markdown: '正文。', title: '律师函' },
  'opinion-long': { record: { template: 'opinion', letterhead: { firmName: FIRM } }, markdown: longMarkdown(6), title: '法律意见书' },
  'unusual-input': {
    record: { template: 'compact' },
    markdown: [
      '表情😀与\t制表符\u0001控制符\r\n同一段', '',
      `| ${Array.from({ length: 12 }, (_, k) => `列${k + 1}`).join(' | ')} |`, `|${'---|'.repeat(12)}`,
      `| ${Array.from({ length: 12 }, (_, k) => `数${k + 1}`).join(' | ')} |`, '',
      '- 一\n  - 二\n    - 三\n      - 四级嵌套', '',
      '<span>原样的标记</span>',
    ].join('\n'),
    title: '',
  },
  'pleading-own-body': {
    record: { template: 'pleading', followTemplate: false, bodyFont: '仿宋', bodySize: 11, marginMm: 30 },
    markdown: SAMPLE_MARKDOWN,
    title: TITLE,
  },
};

const scratch = scratchDir('tavio-export-');
const pdfPath = (name: string) => join(scratch.dir, `${name}.pdf`);
/** LibreOffice's PDF of the Word export. */
const wordPdfPath = (name: string) => join(scratch.dir, 'word', `${name}.pdf`);

beforeAll(async () => {
  for (const [name, { record, markdown, title }] of Object.entries(CASES)) {
    const style = normalizeDocStyle(record);
    const font = await loadExportFont(loadFont);
    writeScratch(scratch.dir, `${name}.pdf`, await exportPdf(markdown, title, font, style, { date: DAY }));
    writeScratch(scratch.dir, `${name}.docx`, await exportDocx(markdown, title, style, { date: DAY }));
  }
  // One LibreOffice run for all Word files: starting it is the slow part.
  const outDir = join(scratch.dir, 'word');
  mkdirSync(outDir);
  run('libreoffice', [
    `-env:UserInstallation=file://${join(scratch.dir, 'lo-profile')}`,
    '--headless', '--convert-to', 'pdf', '--outdir', outDir,
    ...Object.keys(CASES).map((name) => join(scratch.dir, `${name}.docx`)),
  ], 240_000);
}, 300_000);

afterAll(() => scratch.remove());

const PAGE_NUMBER = /第\d+页\/共\d*页/;

/** Page texts of a file (white space kept), read once per file. */
const pageCache = new Map<string, string[]>();
function pagesOf(file: string): string[] {
  let pages = pageCache.get(file);
  if (!pages) {
    pages = pdfPageTexts(file);
    expect(pages.length).toBe(pdfPageCount(file));
    pageCache.set(file, pages);
  }
  return pages;
}
const pageText = (file: string, page: number) => solid(pagesOf(file)[page - 1] ?? '');
const allText = (file: string) => solid(pagesOf(file).join(''));

interface TemplateExpectation {
  letterhead: boolean;
  cover: boolean;
  header: boolean;
  pageNumbers: boolean;
  footerFirmLine: boolean;
  signature: string[];
}

const FORMAL_SIGNATURE = ['承办律师：张三', '执业证号：14401201910000001', '某某律师', '2026年3月7日'];
const SIMPLE_SIGNATURE = ['某某律师', '2026年3月7日'];

const EXPECTED: Record<TemplateId, TemplateExpectation> = {
  standard: { letterhead: false, cover: false, header: false, pageNumbers: false, footerFirmLine: false, signature: SIMPLE_SIGNATURE },
  pleading: { letterhead: false, cover: false, header: false, pageNumbers: true, footerFirmLine: false, signature: SIMPLE_SIGNATURE },
  letter: { letterhead: true, cover: false, header: false, pageNumbers: true, footerFirmLine: true, signature: FORMAL_SIGNATURE },
  opinion: { letterhead: false, cover: true, header: true, pageNumbers: true, footerFirmLine: false, signature: FORMAL_SIGNATURE },
  compact: { letterhead: false, cover: false, header: true, pageNumbers: true, footerFirmLine: false, signature: SIMPLE_SIGNATURE },
};

const BODY_TEXTS = [
  TITLE, '一、事实与理由', '诉讼请求', '1. 判令被告支付货款', '2. 判令被告承担诉讼费用', '含保全费', '已核对证据',
  '项目', '金额（元）', '120000', '引用的合同条款原文', 'CODE-LINE-1', '[a] 《民法典》第五百七十七条', LONG_WORD, 'office 2024-01',
];
const DOCUMENT_NUMBER = '粤某律函〔2026〕第号';
const CONTACT_LINE = '地址：广州市天河区某路1号邮编：510000电话：020-12345678';
const FOOTER_FIRM_LINE = `${FIRM}·广州市天河区某路1号·电话：020-12345678`;

describe.each(['pdf', 'word'] as const)('%s export of each template', (format) => {
  const path = format === 'pdf' ? pdfPath : wordPdfPath;

  it.each(TEMPLATE_IDS)('%s', (template) => {
    const expected = EXPECTED[template];
    const file = path(template);
    if (format === 'pdf') qpdfCheck(file);
    const pages = pagesOf(file).length;
    const text = allText(file);
    for (const body of BODY_TEXTS) expect(text).toContain(solid(body));
    for (const line of expected.signature) expect(text).toContain(line);
    expect(text.includes(CONTACT_LINE)).toBe(expected.letterhead);
    expect(text.includes(FOOTER_FIRM_LINE)).toBe(expected.footerFirmLine);
    expect(text.includes(DOCUMENT_NUMBER)).toBe(expected.letterhead || expected.cover);

    const firstNumbered = expected.cover ? 2 : 1;
    const numberedPages = pages - firstNumbered + 1;
    const bodyPage = pageText(file, firstNumbered);
    expect(PAGE_NUMBER.test(bodyPage)).toBe(expected.pageNumbers);
    if (expected.pageNumbers) {
      // Word's section page count is a field LibreOffice cannot fill; the PDF's count is always there.
      expect(bodyPage).toContain(format === 'word' && expected.cover ? '第1页/共' : `第1页/共${numberedPages}页`);
    }
    const firstLine = pagesOf(file)[firstNumbered - 1]!.trim().split('\n')[0]!;
    if (expected.header) expect(solid(firstLine)).toBe(`${FIRM}${TITLE}`);
    else if (!expected.letterhead) expect(firstLine).not.toContain(FIRM);

    if (expected.cover) {
      const cover = pageText(file, 1);
      expect(cover).toContain(FIRM);
      expect(cover).toContain(TITLE);
      expect(cover).toContain('2026年3月7日');
      expect(cover).not.toMatch(PAGE_NUMBER);
      expect(cover).not.toContain('一、事实与理由');
    }
  });

  it('keeps or leaves out the empty lawyer line of a letter as blank lines say', () => {
    const withBlanks = allText(path('letter-blank-on'));
    expect(withBlanks).toContain('承办律师：＿＿＿＿＿＿');
    expect(withBlanks).toContain('执业证号：＿＿＿＿＿＿');
    expect(withBlanks).toContain('地址：＿＿＿＿＿＿');
    expect(withBlanks).toContain('＿＿＿＿＿＿律师函'); // the number line stands in for the missing prefix
    const withoutBlanks = allText(path('letter-blank-off'));
    expect(withoutBlanks).not.toContain('承办律师');
    expect(withoutBlanks).not.toContain('＿');
    expect(withoutBlanks).toContain(`正文。${FIRM}`); // the firm signs in place of the empty signature
  });

  it('numbers an opinion from the first page after the cover, which carries no number', () => {
    const file = path('opinion-long');
    const pages = pagesOf(file).length;
    expect(pages).toBeGreaterThanOrEqual(4);
    const cover = pageText(file, 1);
    expect(cover).toContain('法律意见书');
    expect(cover).not.toMatch(PAGE_NUMBER);
    expect(cover).not.toContain('〔');
    for (let page = 2; page <= pages; page++) {
      const numbered = pageText(file, page);
      expect(numbered).toContain(format === 'pdf' ? `第${page - 1}页/共${pages - 1}页` : `第${page - 1}页/共`);
      expect(numbered.startsWith(`${FIRM}法律意见书`)).toBe(true);
    }
  });

  it('lays out pleading at the template metrics unless told to use the record', () => {
    const mm = (value: number) => (value / 25.4) * 72;
    const leftEdge = (file: string) => Math.min(...pdfWordBoxes(file)[0]!.map((word) => word.xMin));
    const lineHeight = (file: string) => {
      const line = pdfWordBoxes(file)[0]!.find((word) => word.text.startsWith('原告与被告'));
      if (!line) throw new Error(`no body line found in ${file}`);
      return line.yMax - line.yMin;
    };
    expect(leftEdge(path('pleading'))).toBeCloseTo(mm(28), 0);
    expect(leftEdge(path('pleading-own-body'))).toBeCloseTo(mm(30), 0);
    expect(lineHeight(path('pleading')) / lineHeight(path('pleading-own-body'))).toBeCloseTo(16 / 11, 1);
  });
});

describe.each(['pdf', 'word'] as const)('%s export of unusual input', (format) => {
  it('still gives a sound file with the text in it', () => {
    const file = format === 'pdf' ? pdfPath('unusual-input') : wordPdfPath('unusual-input');
    if (format === 'pdf') qpdfCheck(file);
    const text = allText(file);
    for (const part of ['表情', '制表符', '控制符', '同一段', '列12', '数12', '四级嵌套']) expect(text).toContain(part);
  });
});

describe('PDF line breaking', () => {
  const standardLines = () => run('pdftotext', [pdfPath('standard'), '-']).split('\n').map((line) => line.trim());

  it('moves a long Latin word whole to the next line', () => {
    const lines = standardLines();
    const wordLine = lines.findIndex((line) => line.includes(LONG_WORD));
    expect(wordLine).toBeGreaterThan(0);
    expect(lines[wordLine]!.startsWith(LONG_WORD)).toBe(true);
    expect(lines[wordLine - 1]!.endsWith('合同')).toBe(true);
  });

  it('breaks Chinese text between any two characters', () => {
    const lines = standardLines();
    const first = lines.findIndex((line) => line.length > 20 && CHINESE_RUN.startsWith(line));
    expect(first).toBeGreaterThanOrEqual(0);
    const [head, next] = [lines[first]!, lines[first + 1]!];
    expect(head.length).toBeLessThan(CHINESE_RUN.length);
    // The next line goes on exactly where the first stopped.
    expect(next.length).toBeGreaterThan(0);
    expect(CHINESE_RUN.startsWith(head + next)).toBe(true);
  });
});

it('loads the export font once for all exports of a run', () => {
  expect(fontLoads).toBe(1);
});
