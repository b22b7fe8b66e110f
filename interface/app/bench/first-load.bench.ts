// The JavaScript a browser loads before the sign-in screen shows: the entry
// script of dist/index.html and every chunk it preloads, measured after gzip
// and printed beside the 400 KB budget. Run `npm run build` first.
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { bench, describe } from 'vitest';

const dist = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../dist');
const budgetKb = 400;

function firstLoadScripts(): string[] {
  const html = readFileSync(path.join(dist, 'index.html'), 'utf8');
  const sources = [
    ...html.matchAll(/<script[^>]*\bsrc="([^"]+\.js)"/g),
    ...html.matchAll(/<link[^>]*rel="modulepreload"[^>]*href="([^"]+\.js)"/g),
  ].map((match) => match[1] ?? '');
  return [...new Set(sources)].map((source) => path.join(dist, source.replace(/^\//, '')));
}

function gzippedBytes(files: string[]): number {
  return files.reduce((sum, file) => sum + gzipSync(readFileSync(file)).length, 0);
}

const built = existsSync(path.join(dist, 'index.html'));

describe.runIf(built)('sign-in first load', () => {
  const files = built ? firstLoadScripts() : [];
  const kb = gzippedBytes(files) / 1024;
  const raw = files.reduce((sum, file) => sum + readFileSync(file).length, 0) / 1024;
  console.log(
    `sign-in first load: ${kb.toFixed(1)} KB of JavaScript after gzip (${raw.toFixed(1)} KB raw, ${files.length} file(s)); budget ${budgetKb} KB`,
  );

  bench('gzip the first-load scripts', () => {
    gzippedBytes(files);
  }, { iterations: 3, time: 0 });
});
