import { readFileSync, writeFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import type { CalendarDate } from './calendar-date.ts';
import { formatDate } from './format.ts';
import { holidayTable } from './holidays.ts';
import { deferralReason, statutoryDue, type PeriodLength, type RestDayRule } from './statutory-due.ts';

const repoFile = (path: string) => new URL(`../../../../../${path}`, import.meta.url);
const d = (text: string): CalendarDate => {
  const [y, m, day] = text.split('-').map(Number);
  return { y: y!, m: m!, d: day! };
};

interface DeadlineCase {
  name: string;
  start: string;
  length: PeriodLength;
  rule: RestDayRule;
  raw: string;
  due: string;
  fallback: boolean;
  reason: string;
}

// The service's deadline engine runs the same table.
const { cases } = JSON.parse(readFileSync(repoFile('contract/deadline-cases.json'), 'utf8')) as { cases: DeadlineCase[] };

describe('statutoryDue agrees with the hand-checked deadline table', () => {
  it.each(cases.map((c) => [c.name, c] as const))('%s', (_name, c) => {
    const result = statutoryDue(d(c.start), c.length, c.rule);
    expect({
      raw: formatDate(result.raw),
      due: formatDate(result.due),
      fallback: result.fallback,
      reason: deferralReason(result),
    }).toEqual({ raw: c.raw, due: c.due, fallback: c.fallback, reason: c.reason });
  });
});

describe('the service keeps the same holiday table', () => {
  // TAVIO_WRITE_HOLIDAYS=1 rewrites the service's copy after the package is updated.
  it('equals the package, day for day', () => {
    const path = repoFile('server/data/holidays/chinese-days.json');
    const expected = { source: 'chinese-days (npm), dist/chinese-days.json', ...holidayTable() };
    if (process.env['TAVIO_WRITE_HOLIDAYS'] === '1') writeFileSync(path, JSON.stringify(expected, null, 1) + '\n');
    expect(JSON.parse(readFileSync(path, 'utf8'))).toEqual(expected);
  });
});
