// Exports a document of about 100 A4 pages (headings, paragraphs, lists,
// tables) to PDF and to Word. Prints the time and size of each, and the first
// PDF export of the run (which fetches and unpacks the font) against the second
// (which reuses it).
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { PDFDocument } from 'pdf-lib';
import { beforeAll, bench, describe } from 'vitest';
import { exportDocx, exportPdf, loadExportFont, normalizeDocStyle } from '../src/index.ts';
import { longMarkdown } from '../src/test-support/sample-markdown.ts';

const require = createRequire(import.meta.url);
const fontPath = require.resolve('@fontsource/noto-serif-sc/files/noto-serif-sc-chinese-simplified-400-normal.woff');
let fontLoads = 0;
const loadFont = async () => {
  fontLoads++;
  return new Uint8Array(readFileSync(fontPath));
};

const SECTIONS = 280; // about 100 pages at the standard template
const markdown = longMarkdown(SECTIONS);
const style = normalizeDocStyle({ template: 'standard' });
const title = '百页基准文书';
const once = { iterations: 3, time: 0, warmupIterations: 0, warmupTime: 0 };

const kb = (bytes: Uint8Array) => `${(bytes.length / 1024).toFixed(0)} KB`;
const ms = (start: number) => `${(performance.now() - start).toFixed(0)} ms`;

async function pdfOnce(): Promise<Uint8Array> {
  return exportPdf(markdown, title, await loadExportFont(loadFont), style);
}

beforeAll(async () => {
  let start = performance.now();
  const first = await pdfOnce();
  const firstTime = ms(start);
  start = performance.now();
  const second = await pdfOnce();
  const secondTime = ms(start);
  start = performance.now();
  const word = await exportDocx(markdown, title, style);
  const wordTime = ms(start);
  const pages = (await PDFDocument.load(second)).getPageCount();
  console.log([
    `Markdown: ${(markdown.length / 1024).toFixed(0)} KB, ${SECTIONS} sections`,
    `PDF, first export of the run (font fetched and unpacked): ${firstTime}, ${kb(first)}`,
    `PDF, second export (font reused; baseline for the first): ${secondTime}, ${kb(second)}, ${pages} pages`,
    `Word export: ${wordTime}, ${kb(word)}`,
    `Font loads in this run: ${fontLoads}`,
  ].join('\n'));
}, 600_000);

describe(`export of about 100 pages`, () => {
  bench('PDF (font already loaded)', async () => {
    await pdfOnce();
  }, once);

  bench('Word', async () => {
    await exportDocx(markdown, title, style);
  }, once);
});
