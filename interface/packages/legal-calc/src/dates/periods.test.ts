import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { STATUTORY_PERIODS } from './periods.ts';

// The statute texts the service ships; a basis the tool names must be an article of them.
const corpus = readFileSync(new URL('../../../../../server/data/statutes/statutes.jsonl', import.meta.url), 'utf8')
  .split('\n')
  .filter((line) => line.trim() !== '')
  .map((line) => JSON.parse(line) as { shortName: string; article: string; text: string });

describe('the periods name articles of the shipped statutes', () => {
  const shipped = new Set(corpus.map((record) => record.shortName));
  const cited = STATUTORY_PERIODS.flatMap((period) => {
    const match = /^(.+?)(第[一二三四五六七八九十百零]+条)/.exec(period.basis);
    return match && shipped.has(match[1]!) ? [[period.label, match[1]!, match[2]!] as const] : [];
  });

  it.each(cited)('%s cites %s %s, which exists', (_label, law, article) => {
    expect(corpus.some((record) => record.shortName === law && record.article === article)).toBe(true);
  });

  // The articles say the period the tool counts.
  it.each([
    ['申请再审 6个月', '六个月'],
    ['查封不动产 3年', '三年'],
    ['冻结存款 1年', '一年'],
    ['上诉期 · 判决 15日', '十五日'],
  ])('%s: its article says %s', (label, words) => {
    const period = STATUTORY_PERIODS.find((p) => p.label === label)!;
    const [, law, article] = /^(.+?)(第[一二三四五六七八九十百零]+条)/.exec(period.basis)!;
    expect(corpus.find((record) => record.shortName === law && record.article === article)?.text).toContain(words);
  });
});
