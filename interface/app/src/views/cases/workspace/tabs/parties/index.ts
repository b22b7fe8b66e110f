import type { WorkspaceTab } from '../workspaceTab';
import { PartiesPanel } from './PartiesPanel';

export const partiesTab: WorkspaceTab = { key: 'parties', label: '当事人', order: 40, Panel: PartiesPanel };
