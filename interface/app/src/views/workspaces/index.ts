import { IconFolders } from '@tabler/icons-react';
import { lazyNamed, type ViewDefinition } from '../../frame';

export const workspacesView: ViewDefinition = {
  id: 'workspaces',
  label: '工作区',
  title: '工作区',
  icon: IconFolders,
  pane: true,
  actions: [
    { action: 'new-doc', label: '起草文书', keywords: ['document', 'draft', '文书'] },
    { action: 'new-review', label: '审查合同', keywords: ['contract', 'review', '合同'] },
  ],
  opens: ['workspace'],
  component: lazyNamed(() => import('./WorkspacesView'), (module) => module.WorkspacesView),
};
