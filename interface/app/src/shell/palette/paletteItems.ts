import type { OpenTarget, ViewDefinition } from '../../frame';
import type { CloudGroup } from './cloudSearch';

/** What choosing a palette item does; the frame carries it out. */
export type PaletteAction =
  | { kind: 'openCase'; caseId: string }
  | { kind: 'navigate'; view: string }
  | { kind: 'send'; view: string; action: string; payload: unknown; stay: boolean }
  | { kind: 'openTarget'; target: OpenTarget | null };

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

/** The palette's own groups: the cases, then every view's actions, then the views themselves. */
export function localGroups(cases: readonly PaletteCase[], views: readonly ViewDefinition[], shortcut: (index: number) => string): PaletteGroup[] {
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
        (view.actions ?? []).map((a, index) => ({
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
  ];
}

/** Keeps the items whose label and keywords contain the query, ignoring letter case; empty groups go. */
export function filterGroups(groups: readonly PaletteGroup[], query: string): PaletteGroup[] {
  const needle = query.trim().toLowerCase();
  return groups
    .map((group) => ({
      ...group,
      items: needle
        ? group.items.filter((item) => `${item.label} ${item.keywords.join(' ')}`.toLowerCase().includes(needle))
        : group.items,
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
