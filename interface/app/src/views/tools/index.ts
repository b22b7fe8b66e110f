import { IconCalculator } from '@tabler/icons-react';
import { LOCAL_TOOLS } from '@tavio/legal-calc';
import { lazyNamed, type ViewDefinition } from '../../frame';
import { openToolAction } from './intents';

export const toolsView: ViewDefinition = {
  id: 'tools',
  label: '工具',
  title: '工具',
  icon: IconCalculator,
  pane: true,
  keywords: ['计算器', 'calculator'],
  actions: LOCAL_TOOLS.map((tool) => ({ action: openToolAction, label: tool.name, keywords: ['tool', '工具'], payload: tool.id, stay: true })),
  component: lazyNamed(() => import('./ToolsView'), (module) => module.ToolsView),
  overlay: lazyNamed(() => import('./ToolDrawer'), (module) => module.ToolDrawerOverlay),
};
