import type { ResultCard } from '../card.ts';
import { formatYuan, yuanText } from '../money/money.ts';

/** A calculator of the service's catalogue. */
export interface ServerCalculator {
  readonly id: string;
  readonly label: string;
  /** The legal basis, shown as description and as the note. */
  readonly basis: string;
  readonly inputSchema: unknown;
}

export interface ServerBreakdownLine {
  readonly label: string;
  readonly note?: string;
  readonly amount: number;
}

/** The service's answer to one run. */
export interface ServerRunResult {
  readonly result: number;
  readonly steps: readonly string[];
  readonly breakdown?: readonly ServerBreakdownLine[];
}

const isText = (value: unknown): value is string => typeof value === 'string';

/** The catalogue entries that carry an id, a label and a basis; others are dropped. */
export function readServerCatalogue(entries: unknown): ServerCalculator[] {
  if (!Array.isArray(entries)) return [];
  return entries.flatMap((entry: unknown) => {
    if (typeof entry !== 'object' || entry === null) return [];
    const { id, label, basis, inputSchema } = entry as Record<string, unknown>;
    if (!isText(id) || id === '' || !isText(label)) return [];
    return [{ id, label, basis: isText(basis) ? basis : '', inputSchema }];
  });
}

/** The result of a run as sent by the service, or null when it is not one. */
export function readServerRunResult(body: unknown): ServerRunResult | null {
  if (typeof body !== 'object' || body === null) return null;
  const { result, steps, breakdown } = body as Record<string, unknown>;
  if (typeof result !== 'number' || !Number.isFinite(result)) return null;
  const lines = Array.isArray(breakdown)
    ? breakdown.flatMap((line: unknown) => {
        if (typeof line !== 'object' || line === null) return [];
        const { label, note, amount } = line as Record<string, unknown>;
        if (!isText(label) || typeof amount !== 'number' || !Number.isFinite(amount)) return [];
        return [isText(note) && note !== '' ? { label, note, amount } : { label, amount }];
      })
    : undefined;
  return {
    result,
    steps: Array.isArray(steps) ? steps.filter(isText) : [],
    ...(lines ? { breakdown: lines } : {}),
  };
}

/**
 * The card of a server calculator, before a run (no result) or after one. Amounts are
 * written as every calculator writes them ("¥ 6,387.50"), so the same sum reads the same
 * on every card.
 */
export function serverResultCard(calculator: ServerCalculator, run: ServerRunResult | null): ResultCard {
  return {
    label: calculator.label,
    value: run ? formatYuan(run.result) : null,
    ...(run ? { prefix: '¥' } : {}),
    chip: '按现行法规计算',
    hint: run ? run.steps.join('；') : '填好输入后点「计算」，按现行法规与费率计算',
    rows: (run?.breakdown ?? []).map((line) => ({
      label: line.note ? `${line.label}（${line.note}）` : line.label,
      value: yuanText(line.amount),
    })),
    note: calculator.basis,
  };
}

/** Server calculators are addressed as "srv:{id}" in the tools view. */
export const serverToolKey = (id: string): string => `srv:${id}`;
