import type { WorkspaceTab } from '../workspaceTab';
import { TasksPanel } from './TasksPanel';

export const tasksTab: WorkspaceTab = {
  key: 'tasks',
  label: '任务日程',
  order: 30,
  count: (workspace) => workspace.pendingTasks.length,
  Panel: TasksPanel,
};
