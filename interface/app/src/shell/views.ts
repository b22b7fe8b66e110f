// The nine top-level views in rail order; the position also fixes the digit shortcut.
export const viewIds = ['workbench', 'chat', 'cases', 'workspaces', 'schedule', 'tools', 'import', 'recording', 'statutes'] as const;
export type ViewId = (typeof viewIds)[number];

export interface ViewInfo {
  id: ViewId;
  railLabel: string;
  paletteLabel: string;
  hasPane: boolean;
}

export const views: readonly ViewInfo[] = [
  { id: 'workbench', railLabel: '工作台', paletteLabel: '工作台', hasPane: false },
  { id: 'chat', railLabel: 'AI 问答', paletteLabel: 'AI 问答', hasPane: true },
  { id: 'cases', railLabel: '案件', paletteLabel: '案件', hasPane: false },
  { id: 'workspaces', railLabel: '工作区', paletteLabel: '工作区', hasPane: true },
  { id: 'schedule', railLabel: '日程', paletteLabel: '日程', hasPane: true },
  { id: 'tools', railLabel: '工具', paletteLabel: '工具', hasPane: true },
  { id: 'import', railLabel: '导入', paletteLabel: '导入中心', hasPane: false },
  { id: 'recording', railLabel: '录音', paletteLabel: '录音建案', hasPane: false },
  { id: 'statutes', railLabel: '法规', paletteLabel: '法规检索', hasPane: false },
];

export function viewInfo(id: ViewId): ViewInfo {
  const info = views.find((v) => v.id === id);
  if (!info) throw new Error(`unknown view ${id}`);
  return info;
}

/** The digit shortcut of a view as the hints write it (⌘ stands for Ctrl outside macOS). */
export function shortcutText(id: ViewId): string {
  return `⌘${viewIds.indexOf(id) + 1}`;
}
