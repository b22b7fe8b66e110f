// Exports one Markdown file several times in one fresh process and prints the time of each
// round as a JSON line: the first round is cold (the export code loaded and, for PDF, the font
// read and unpacked), the later ones warm. Bundled before it runs, as the app bundles its
// export worker, so no source transformation is timed.
//   node export-runner.mjs <docx|pdf> <markdown file> <font file> <output file> <rounds>
import { readFileSync, writeFileSync } from 'node:fs';

const [format, markdownPath, fontPath, outputPath, roundsText] = process.argv.slice(2);
if ((format !== 'docx' && format !== 'pdf') || !markdownPath || !fontPath || !outputPath) {
  throw new Error('usage: export-runner <docx|pdf> <markdown> <font> <output> <rounds>');
}
const markdown = readFileSync(markdownPath, 'utf8');
const rounds = Number(roundsText ?? '3');
const title = '民事起诉状';
const date = new Date(2026, 2, 7);

for (let round = 0; round < rounds; round++) {
  const start = performance.now();
  // The package entry is imported inside the first round, as the worker imports it on first use.
  const exporter = await import('@tavio/doc-export');
  const style = exporter.normalizeDocStyle({ template: 'pleading' });
  const bytes = format === 'docx'
    ? await exporter.exportDocx(markdown, title, style, { date })
    : await exporter.exportPdf(markdown, title, await exporter.loadExportFont(async () => new Uint8Array(readFileSync(fontPath))), style, { date });
  const ms = performance.now() - start;
  if (round === rounds - 1) writeFileSync(outputPath, bytes);
  console.log(JSON.stringify({ round, ms, bytes: bytes.length }));
}
