import type { WorkspaceTab } from '../workspaceTab';
import { DocumentsPanel } from './DocumentsPanel';

export const documentsTab: WorkspaceTab = { key: 'docs', label: '文书', order: 70, Panel: DocumentsPanel };
