import type { OpenTarget, ViewAction, ViewDefinition } from '../../frame';
import type { CloudGroup } from './cloudSearch';
import { matchesQuery } from './paletteSearch';

/** What choosing a palette item does; the frame carries it out. */
export type PaletteAction =
  | { kind: 'openCase'; caseId: string }
  | { kind: 'navigate'; view: string }
  | { kind: 'send'; view: string; action: string; payload: unknown; stay: boolean }
  | { kind: 'openTarget'; target: OpenTarget | null }
  | { kind: 'openSettings'; section: string };

export interface PaletteItem {
  key: string;
  label: string;
  keywords: string[];
  hint?: string | null;
  action: PaletteAction;
}

export interface PaletteGroup {
  title: string;
  items: PaletteItem[];
}

export interface PaletteCase {
  id: string;
  name: string;
  roleLabel: string;
}

export interface PaletteSetting {
  section: string;
  title: string;
  description: string;
}

/** The palette's own groups: the cases, every view's actions, the views, then the settings. */
export function localGroups(
  cases: readonly PaletteCase[],
  views: readonly ViewDefinition[],
  shortcut: (index: number) => string,
  more: { loaded?: ReadonlyMap<string, readonly ViewAction[]>; settings?: readonly PaletteSetting[] } = {},
): PaletteGroup[] {
  return [
    {
      title: '案件',
      items: cases.map((c) => ({
        key: `case:${c.id}`,
        label: `${c.name} · ${c.roleLabel}`,
        keywords: [c.roleLabel],
        action: { kind: 'openCase', caseId: c.id },
      })),
    },
    {
      title: '快捷操作',
      items: views.flatMap((view) =>
        [...(view.actions ?? []), ...(more.loaded?.get(view.id) ?? [])].map((a, index) => ({
          key: `action:${view.id}:${a.action}:${index}`,
          label: a.label,
          keywords: [...(a.keywords ?? [])],
          action: { kind: 'send', view: view.id, action: a.action, payload: a.payload, stay: a.stay ?? false } as const,
        })),
      ),
    },
    {
      title: '页面',
      items: views.map((v, index) => ({
        key: `view:${v.id}`,
        label: `前往${v.title}`,
        keywords: [v.id, v.label, shortcut(index), ...(v.keywords ?? [])],
        action: { kind: 'navigate', view: v.id } as const,
      })),
    },
    {
      title: '设置',
      items: (more.settings ?? []).map((item, index) => ({
        key: `setting:${item.section}:${index}`,
        label: `设置 · ${item.title}`,
        keywords: [item.description],
        action: { kind: 'openSettings', section: item.section } as const,
      })),
    },
  ];
}

/** Keeps the items matching the query (words, pinyin, synonyms); empty groups go. */
export function filterGroups(groups: readonly PaletteGroup[], query: string): PaletteGroup[] {
  const needle = query.trim();
  return groups
    .map((group) => ({
      ...group,
      items: needle ? group.items.filter((item) => matchesQuery(`${item.label} ${item.keywords.join(' ')}`, needle)) : group.items,
    }))
    .filter((group) => group.items.length > 0);
}

export function cloudPaletteGroups(groups: readonly CloudGroup[]): PaletteGroup[] {
  return groups.map((group) => ({
    title: group.title,
    items: group.hits.map((hit) => ({
      key: `cloud:${hit.key}`,
      label: hit.label,
      keywords: [],
      hint: hit.hint,
      action: { kind: 'openTarget', target: hit.target },
    })),
  }));
}

/** A cloud search runs only for queries of at least two characters. */
export function cloudQuery(query: string): string | null {
  const trimmed = query.trim();
  return Array.from(trimmed).length >= 2 ? trimmed : null;
}

/** The next highlighted position when moving by `step` through `count` items, wrapping around. */
export function moveHighlight(current: number, step: 1 | -1, count: number): number {
  if (count === 0) return 0;
  return (((current + step) % count) + count) % count;
}
