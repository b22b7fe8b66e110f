import { IconLayoutDashboard } from '@tabler/icons-react';
import { lazyNamed, type ViewDefinition } from '../../frame';

export const workbenchView: ViewDefinition = {
  id: 'workbench',
  label: '工作台',
  title: '工作台',
  icon: IconLayoutDashboard,
  pane: false,
  component: lazyNamed(() => import('./WorkbenchView'), (module) => module.WorkbenchView),
};
