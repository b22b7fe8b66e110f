import type { ServerCalculator } from '../server/server-card.ts';
import type { LocalTool } from './form.ts';
import { findLocalTool } from './registry.ts';

export type ToolSelection =
  | { readonly kind: 'directory' }
  | { readonly kind: 'local'; readonly tool: LocalTool }
  | { readonly kind: 'server'; readonly calculator: ServerCalculator };

/** What the tools view shows for a key: a local tool, a loaded server calculator, or the directory. */
export function resolveToolKey(key: string | null, calculators: readonly ServerCalculator[]): ToolSelection {
  if (key === null || key === '') return { kind: 'directory' };
  if (key.startsWith('srv:')) {
    const calculator = calculators.find((c) => c.id === key.slice(4));
    return calculator ? { kind: 'server', calculator } : { kind: 'directory' };
  }
  const tool = findLocalTool(key);
  return tool ? { kind: 'local', tool } : { kind: 'directory' };
}

/**
 * Arrow keys inside a chip group: Right/Down pick the next chip, Left/Up the previous,
 * wrapping around. Returns the new index, or null for any other key.
 */
export function chipIndexAfterKey(current: number, key: string, count: number): number | null {
  if (count <= 0) return null;
  const from = current >= 0 && current < count ? current : 0;
  if (key === 'ArrowRight' || key === 'ArrowDown') return (from + 1) % count;
  if (key === 'ArrowLeft' || key === 'ArrowUp') return (from - 1 + count) % count;
  return null;
}
