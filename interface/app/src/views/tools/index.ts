import { LOCAL_TOOLS } from '@tavio/legal-calc';

export { ToolDrawer } from './ToolDrawer';
export { ToolsView } from './ToolsView';
export { useToolDrawer, type ToolDrawerState } from './useToolDrawer';

/** The command palette lists one entry per local tool; choosing one opens the drawer. */
export const paletteTools: readonly { id: string; name: string }[] = LOCAL_TOOLS.map((tool) => ({ id: tool.id, name: tool.name }));
