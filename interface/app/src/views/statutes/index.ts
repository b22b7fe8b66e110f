import { IconScale } from '@tabler/icons-react';
import { lazyNamed, type ViewDefinition } from '../../frame';

export const statutesView: ViewDefinition = {
  id: 'statutes',
  label: '法规',
  title: '法规检索',
  icon: IconScale,
  pane: false,
  component: lazyNamed(() => import('./StatutesView'), (module) => module.StatutesView),
};
