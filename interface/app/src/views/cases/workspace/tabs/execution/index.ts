import type { WorkspaceTab } from '../workspaceTab';
import { ExecutionPanel } from './ExecutionPanel';

export const executionTab: WorkspaceTab = { key: 'execution', label: '执行', order: 90, Panel: ExecutionPanel };
