import { IconCalendarEvent } from '@tabler/icons-react';
import { lazyNamed, type ViewDefinition } from '../../frame';

export const scheduleView: ViewDefinition = {
  id: 'schedule',
  label: '日程',
  title: '日程',
  icon: IconCalendarEvent,
  pane: true,
  opens: ['task'],
  component: lazyNamed(() => import('./ScheduleView'), (module) => module.ScheduleView),
};
