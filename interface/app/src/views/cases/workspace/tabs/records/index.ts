import type { WorkspaceTab } from '../workspaceTab';
import { RecordsPanel } from './RecordsPanel';

export const recordsTab: WorkspaceTab = { key: 'records', label: '记录', order: 80, Panel: RecordsPanel };
