import { chatTab } from './chat';
import { documentsTab } from './documents';
import { executionTab } from './execution';
import { intakeTab } from './intake';
import { materialsTab } from './materials';
import { overviewTab } from './overview';
import { partiesTab } from './parties';
import { recordsTab } from './records';
import { tasksTab } from './tasks';
import { timelineTab } from './timeline';
import type { WorkspaceTab } from './workspaceTab';

// Every tab of the case workspace, one line each; the position within the page comes from `order`.
const registered: WorkspaceTab[] = [
  overviewTab,
  materialsTab,
  partiesTab,
  recordsTab,
  documentsTab,
  executionTab,
  tasksTab,
  timelineTab,
  chatTab,
  intakeTab,
];

export const workspaceTabs: readonly WorkspaceTab[] = [...registered].sort((a, b) => a.order - b.order);

/** The tab shown first: intake with a draft to open, else the asked tab when it exists, else overview. */
export function initialTabKey(tabs: readonly WorkspaceTab[], asked: string | null, draftId: string | null): string {
  if (draftId && tabs.some((tab) => tab.key === 'intake')) return 'intake';
  if (asked && tabs.some((tab) => tab.key === asked)) return asked;
  return 'overview';
}
