import { IconFolderDown } from '@tabler/icons-react';
import { lazyNamed, type ViewDefinition } from '../../frame';

export const importView: ViewDefinition = {
  id: 'import',
  label: '导入',
  title: '导入中心',
  icon: IconFolderDown,
  pane: false,
  actions: [{ action: 'start', label: '从文件夹导入案件', keywords: ['import', '文件夹'] }],
  component: lazyNamed(() => import('./ImportView'), (module) => module.ImportView),
};
