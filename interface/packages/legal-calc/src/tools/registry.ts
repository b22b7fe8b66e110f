import { deadlineTool } from '../deadline/deadline-tool.ts';
import { feeTool } from '../fees/fee-tool.ts';
import { interestTool } from '../fees/interest-tool.ts';
import { labourTool } from '../labour/labour-tool.ts';
import type { LocalTool, ToolId } from './form.ts';

/** The local tools in directory order. */
export const LOCAL_TOOLS: readonly LocalTool[] = [feeTool, interestTool, deadlineTool, labourTool];

/** Directory categories in order, each with its tools. */
export const TOOL_CATEGORIES: readonly { readonly name: string; readonly tools: readonly ToolId[] }[] = [
  { name: '财务计算', tools: ['fee', 'interest'] },
  { name: '时限与日期', tools: ['deadline'] },
  { name: '劳动争议', tools: ['labor'] },
];

export const DEFAULT_DRAWER_TOOL: ToolId = 'fee';

export function findLocalTool(id: string): LocalTool | null {
  return LOCAL_TOOLS.find((tool) => tool.id === id) ?? null;
}

/** Command-palette entries: one per local tool. */
export function toolPaletteEntries(): { id: string; label: string; keywords: readonly string[]; toolId: ToolId }[] {
  return LOCAL_TOOLS.map((tool) => ({ id: `tool-${tool.id}`, label: tool.name, keywords: ['tool', '工具'], toolId: tool.id }));
}

export const TOOLS_DIRECTORY_TEXTS = {
  heading: '工具',
  navigation: '工具目录',
  allTools: '全部工具',
  allToolsHint: '分类目录',
  intro: '结果按公开费率与法定规则估算，仅供参考。',
  serverSection: '法规计算器 · 按现行法规与费率',
  serverHint: '按现行法规计算',
  serverKicker: '按现行法规与费率计算',
  serverLoading: '正在加载计算器目录…',
  serverLoadFailed: '计算器目录加载失败',
  retry: '重试',
  footer: '计算结果按公开费率与法定规则估算，仅供参考，正式收费与期限以法院与法律规定为准。',
  resultKicker: '估算结果',
  notePanel: '计算依据',
  drawerLine: '结果按公开费率与法定规则估算，仅供参考 · Esc 关闭',
  close: '关闭',
} as const;
