import { describe, expect, it } from 'vitest';
import type { ServerCalculator } from '../server/server-card.ts';
import { LOCAL_TOOLS, TOOL_CATEGORIES, toolPaletteEntries } from './registry.ts';
import { chipIndexAfterKey, resolveToolKey } from './selection.ts';

describe('tool registry', () => {
  it('lists the four local tools in order under their categories', () => {
    expect(LOCAL_TOOLS.map((t) => [t.id, t.name, t.category])).toEqual([
      ['fee', '诉讼费计算', '财务计算'],
      ['interest', '利息计算', '财务计算'],
      ['deadline', '期限与时效', '时限与日期'],
      ['labor', '劳动争议计算', '劳动争议'],
    ]);
    // Every tool sits in the category it names.
    for (const category of TOOL_CATEGORIES) {
      for (const id of category.tools) expect(LOCAL_TOOLS.find((t) => t.id === id)?.category).toBe(category.name);
    }
    expect(toolPaletteEntries()[2]).toEqual({ id: 'tool-deadline', label: '期限与时效', keywords: ['tool', '工具'], toolId: 'deadline' });
  });

  it('computes a result on the initial values of every tool without throwing', () => {
    for (const tool of LOCAL_TOOLS) {
      const view = tool.view(tool.initialValues(), { y: 2026, m: 8, d: 5 });
      expect(view.card.value).toBeNull();
      expect(view.card.hint).not.toBe('');
    }
  });
});

describe('resolveToolKey', () => {
  const calculators: ServerCalculator[] = [{ id: 'injury', label: '人身损害赔偿', basis: '', inputSchema: {} }];

  it.each<[string | null, string]>([
    [null, 'directory'],
    ['fee', 'local'],
    ['srv:injury', 'server'],
    ['srv:unknown', 'directory'],
    ['unknown', 'directory'],
  ])('%j shows the %s', (key, kind) => {
    expect(resolveToolKey(key, calculators).kind).toBe(kind);
  });
});

describe('chip keys', () => {
  it.each<[number, string, number | null]>([
    [0, 'ArrowRight', 1],
    [2, 'ArrowDown', 0],
    [0, 'ArrowLeft', 2],
    [1, 'ArrowUp', 0],
    [-1, 'ArrowRight', 1],
    [1, 'Enter', null],
  ])('from %d, %s goes to %s', (current, key, next) => {
    expect(chipIndexAfterKey(current, key, 3)).toBe(next);
  });
});
