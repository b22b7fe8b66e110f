import type { WorkspaceTab } from '../workspaceTab';
import { OverviewPanel } from './OverviewPanel';

export const overviewTab: WorkspaceTab = { key: 'overview', label: '总览', order: 10, Panel: OverviewPanel };
