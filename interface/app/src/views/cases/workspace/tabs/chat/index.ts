import type { WorkspaceTab } from '../workspaceTab';
import { MatterChatPanel } from './MatterChatPanel';

export const chatTab: WorkspaceTab = { key: 'chat', label: '问本案 AI', order: 110, Panel: MatterChatPanel };
