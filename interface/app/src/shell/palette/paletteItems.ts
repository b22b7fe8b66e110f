import type { OpenTarget } from '../../frame/openTarget';
import { shortcutText, views, type ViewId } from '../views';
import type { CloudGroup } from './cloudSearch';

/** What choosing a palette item does; the frame carries it out. */
export type PaletteAction =
  | { kind: 'openCase'; caseId: string }
  | { kind: 'newCase' }
  | { kind: 'workspaceAction'; action: 'new-doc' | 'new-review' }
  | { kind: 'navigate'; view: ViewId }
  | { kind: 'openTool'; toolId: string }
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

export interface PaletteTool {
  id: string;
  name: string;
}

export function localGroups(cases: readonly PaletteCase[], tools: readonly PaletteTool[]): PaletteGroup[] {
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
      items: [
        { key: 'action:new-case', label: '新建案件', keywords: ['create', 'case'], action: { kind: 'newCase' } },
        {
          key: 'action:new-doc',
          label: '起草文书',
          keywords: ['document', 'draft', '文书'],
          action: { kind: 'workspaceAction', action: 'new-doc' },
        },
        {
          key: 'action:new-review',
          label: '审查合同',
          keywords: ['contract', 'review', '合同'],
          action: { kind: 'workspaceAction', action: 'new-review' },
        },
        { key: 'action:import', label: '从文件夹导入案件', keywords: ['import'], action: { kind: 'navigate', view: 'import' } },
        ...tools.map((t) => ({
          key: `tool:${t.id}`,
          label: t.name,
          keywords: ['tool', '工具'],
          action: { kind: 'openTool', toolId: t.id } as const,
        })),
      ],
    },
    {
      title: '页面',
      items: views.map((v) => ({
        key: `view:${v.id}`,
        label: `前往${v.paletteLabel}`,
        keywords: [v.id, shortcutText(v.id)],
        action: { kind: 'navigate', view: v.id },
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
