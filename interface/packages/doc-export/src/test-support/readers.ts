// Runs the real programs that read our exports (qpdf, poppler, LibreOffice, fontTools).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export function run(command: string, args: readonly string[], timeout = 60_000): string {
  return execFileSync(command, args, {
    encoding: 'utf8', timeout, maxBuffer: 64 * 1024 * 1024, stdio: ['ignore', 'pipe', 'pipe'],
  });
}

/** A scratch folder removed by the returned function. */
export function scratchDir(prefix: string): { dir: string; remove: () => void } {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

export function writeScratch(dir: string, name: string, bytes: Uint8Array): string {
  const path = join(dir, name);
  writeFileSync(path, bytes);
  return path;
}

/** The Debian fontTools module may live beside a different default python3. */
export function pythonWithFontTools(): string {
  for (const candidate of ['python3', '/usr/bin/python3']) {
    try {
      run(candidate, ['-c', 'import fontTools']);
      return candidate;
    } catch {
      // try the next interpreter
    }
  }
  throw new Error('python3 with fontTools (python3-fonttools) is needed for this test');
}

/** Text of the whole PDF, or of one page (1-based), with runs of white space made single. */
export function pdfText(path: string, page?: number): string {
  const range = page === undefined ? [] : ['-f', String(page), '-l', String(page)];
  return squeeze(run('pdftotext', [...range, '-layout', path, '-']));
}

/** Runs of spaces (including the ideographic space) become one space. */
export function squeeze(text: string): string {
  return text.replace(/[ \t\u3000]+/g, ' ');
}

/** Text with all white space removed, for texts whose spacing a reader may or may not keep. */
export function solid(text: string): string {
  return text.replace(/\s+/g, '');
}

export interface WordBox {
  text: string;
  xMin: number;
  yMin: number;
  xMax: number;
  yMax: number;
}

/** Word boxes of every page as poppler lays them out, y growing downwards from the page top. */
export function pdfWordBoxes(path: string): WordBox[][] {
  const html = run('pdftotext', ['-bbox', path, '-']);
  const pattern = /<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g;
  return html.split('<page ').slice(1).map((page) => Array.from(page.matchAll(pattern), (match) => ({
    xMin: Number(match[1]), yMin: Number(match[2]), xMax: Number(match[3]), yMax: Number(match[4]), text: match[5]!,
  })));
}

/** Text of every page in one reader run (pdftotext ends each page with a form feed). */
export function pdfPageTexts(path: string): string[] {
  const pages = squeeze(run('pdftotext', ['-layout', path, '-'])).split('\f');
  return pages.slice(0, -1);
}

export function pdfPageCount(path: string): number {
  const match = /^Pages:\s+(\d+)/m.exec(run('pdfinfo', [path]));
  if (!match) throw new Error(`pdfinfo gave no page count for ${path}`);
  return Number(match[1]);
}

/** qpdf's structural check; throws with qpdf's report when it finds errors or warnings. */
export function qpdfCheck(path: string): void {
  run('qpdf', ['--check', path]);
}

export interface OutlineEntry {
  title: string;
  destpageposfrom1: number;
}

export function pdfOutline(path: string): OutlineEntry[] {
  const json = JSON.parse(run('qpdf', ['--json', '--json-key=outlines', path])) as { outlines: OutlineEntry[] };
  return json.outlines;
}

export function readBytes(path: string): Uint8Array {
  return new Uint8Array(readFileSync(path));
}
