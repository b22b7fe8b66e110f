// Word and PDF export of a drafted complaint of about 100 A4 pages (the library's complaint
// template, drafted and filled in a real tavio-server, pleading layout), beside LibreOffice
// converting our Word file of the same document to PDF in the same run. Each format runs in a
// fresh Node process of the bundled export code: the first export there is cold (code loaded,
// the font read and unpacked for PDF), the next ones warm. The three take turns twice and the
// faster turn counts, so a machine shared with other work weighs on all alike. The aim: our time
// at most a third of LibreOffice's. Needs build/bin/tavio-server, dist/ (npm run build) and soffice.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'rolldown';
import { bench, describe } from 'vitest';
import { scratchDir, writeScratch } from '../packages/doc-export/src/test-support/readers';
import { serverBinary, TestServer } from '../e2e/support/server';
import { longComplaintMarkdown } from './support/long-complaint';

const here = path.dirname(fileURLToPath(import.meta.url));
const ready = existsSync(serverBinary()) && existsSync(path.resolve(here, '../dist/index.html'));
const fontPath = createRequire(import.meta.url).resolve('@fontsource/noto-serif-sc/files/noto-serif-sc-chinese-simplified-400-normal.woff');
const PAGES = 100;
const ROUNDS = 4; // one cold, three warm

interface Round {
  round: number;
  ms: number;
  bytes: number;
}

function seconds(ms: number): string {
  return `${(ms / 1000).toFixed(2)} s`;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? Number.NaN;
}

function pageCount(pdf: string): number {
  const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
  return Number(/^Pages:\s+(\d+)/m.exec(info)?.[1] ?? Number.NaN);
}

async function bundleRunner(outDir: string): Promise<string> {
  await build({
    input: path.join(here, 'support/export-runner.ts'),
    platform: 'node',
    logLevel: 'silent',
    output: { dir: outDir, format: 'esm', entryFileNames: 'export-runner.mjs' },
  });
  return path.join(outDir, 'export-runner.mjs');
}

function runExports(runner: string, format: 'docx' | 'pdf', markdownPath: string, output: string): Round[] {
  const out = execFileSync(process.execPath, [runner, format, markdownPath, fontPath, output, String(ROUNDS)], {
    encoding: 'utf8', maxBuffer: 16 * 1024 * 1024, timeout: 600_000,
  });
  return out.trim().split('\n').map((line) => JSON.parse(line) as Round);
}

function libreOffice(profile: string, docx: string, outDir: string): number {
  const start = performance.now();
  execFileSync('soffice', [`-env:UserInstallation=file://${profile}`, '--headless', '--convert-to', 'pdf', '--outdir', outDir, docx], {
    stdio: 'ignore', timeout: 600_000,
  });
  return performance.now() - start;
}

describe.runIf(ready)('document export', () => {
  bench(
    `Word and PDF of a ${PAGES}-page complaint beside LibreOffice`,
    async () => {
      const server = new TestServer();
      const scratch = scratchDir('tavio-export-bench-');
      try {
        await server.start();
        const markdown = await longComplaintMarkdown(server, PAGES);
        await server.dispose();
        const markdownPath = writeScratch(scratch.dir, 'complaint.md', new TextEncoder().encode(markdown));
        const runner = await bundleRunner(path.join(scratch.dir, 'runner'));

        const docx = path.join(scratch.dir, 'complaint.docx');
        const pdf = path.join(scratch.dir, 'complaint.pdf');
        const profile = path.join(scratch.dir, 'lo-profile');
        // LibreOffice's first start makes its profile; that conversion is printed but not compared.
        runExports(runner, 'docx', markdownPath, docx);
        const officeFirst = libreOffice(profile, docx, path.join(scratch.dir, 'office-first'));
        // The machine may be shared: the three take turns, twice, and each keeps its faster turn.
        const word: Round[][] = [];
        const ours: Round[][] = [];
        const office: number[] = [];
        for (let turn = 0; turn < 2; turn++) {
          word.push(runExports(runner, 'docx', markdownPath, docx));
          ours.push(runExports(runner, 'pdf', markdownPath, pdf));
          office.push(libreOffice(profile, docx, path.join(scratch.dir, `office-${turn}`)));
        }
        const officeBest = Math.min(...office);

        const cold = (runs: Round[][]) => Math.min(...runs.map((rounds) => rounds[0]!.ms));
        const warm = (runs: Round[][]) => Math.min(...runs.map((rounds) => median(rounds.slice(1).map((r) => r.ms))));
        const share = (ms: number) => `${((ms / officeBest) * 100).toFixed(0)}% of LibreOffice`;
        const all = (runs: Round[][]) => runs.map((rounds) => rounds.map((r) => (r.ms / 1000).toFixed(2)).join('/')).join(', ');
        console.log([
          `document export: 民事起诉状 from the library, ${(markdown.length / 1000).toFixed(0)}k characters of Markdown, pleading layout`,
          `pages: ours ${pageCount(pdf)} (PDF), LibreOffice ${pageCount(path.join(scratch.dir, 'office-1', 'complaint.pdf'))} (from our Word file)`,
          `Word  cold ${seconds(cold(word))} (${share(cold(word))})  warm ${seconds(warm(word))} (${share(warm(word))})  ${(word[0]![0]!.bytes / 1024).toFixed(0)} KB`,
          `PDF   cold ${seconds(cold(ours))} (${share(cold(ours))})  warm ${seconds(warm(ours))} (${share(warm(ours))})  ${(ours[0]![0]!.bytes / 1024 / 1024).toFixed(1)} MB`,
          `LibreOffice Word → PDF: ${seconds(officeBest)} (turns ${office.map(seconds).join(', ')}; first start with a new profile ${seconds(officeFirst)}); aim: ours at most a third, ${seconds(officeBest / 3)}`,
          `every round in s (cold first): Word ${all(word)}; PDF ${all(ours)}`,
        ].join('\n'));
      } finally {
        await server.dispose();
        scratch.remove();
      }
    },
    { iterations: 1, time: 0, warmupIterations: 0, warmupTime: 0 },
  );
});
