import type { WorkspaceTab } from '../workspaceTab';
import { MaterialsPanel } from './MaterialsPanel';

export const materialsTab: WorkspaceTab = { key: 'files', label: '材料', order: 20, Panel: MaterialsPanel };
