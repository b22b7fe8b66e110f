import { IconBriefcase } from '@tabler/icons-react';
import { lazyNamed, type ViewDefinition } from '../../frame';

export const casesView: ViewDefinition = {
  id: 'cases',
  label: '案件',
  title: '案件',
  icon: IconBriefcase,
  pane: false,
  actions: [{ action: 'new', label: '新建案件', keywords: ['create', 'case', '立案'] }],
  component: lazyNamed(() => import('./CasesView'), (module) => module.CasesView),
};
