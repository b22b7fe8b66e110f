import { IconCalculator } from '@tabler/icons-react';
import { LOCAL_TOOLS, readServerCatalogue, serverToolKey } from '@tavio/legal-calc';
import { lazyNamed, type ViewDefinition } from '../../frame';
import { openToolAction, showToolAction } from './intents';

export const toolsView: ViewDefinition = {
  id: 'tools',
  label: '工具',
  title: '工具',
  icon: IconCalculator,
  pane: true,
  keywords: ['计算器', 'calculator'],
  actions: LOCAL_TOOLS.map((tool) => ({ action: openToolAction, label: tool.name, keywords: ['tool', '工具'], payload: tool.id, stay: true })),
  loadActions: async (api) =>
    readServerCatalogue(await api.main.calculators.list<unknown>()).map((calculator) => ({
      action: showToolAction,
      label: calculator.label,
      keywords: ['计算器', calculator.basis],
      payload: serverToolKey(calculator.id),
    })),
  component: lazyNamed(() => import('./ToolsView'), (module) => module.ToolsView),
  overlay: lazyNamed(() => import('./ToolDrawer'), (module) => module.ToolDrawerOverlay),
};
