import type { WorkspaceTab } from '../workspaceTab';
import { TimelinePanel } from './TimelinePanel';

export const timelineTab: WorkspaceTab = {
  key: 'timeline',
  label: '时间线',
  order: 50,
  count: (workspace) => workspace.events.length,
  Panel: TimelinePanel,
};
