import type { ComponentType } from 'react';
import type { CaseWorkspaceState } from '../workspaceState';

/**
 * One tab of the case workspace. Each tab lives in its own folder and exports its definition;
 * `tabList.ts` names them all. The panel reads the workspace through `useCaseWorkspace()`.
 *
 * Positions, so that tabs added by different folders fall into the lawyer's order:
 * overview 10, files 20, tasks 30, parties 40, timeline 50, intake 60, docs 70, records 80,
 * execution 90; further tabs after 100.
 */
export interface WorkspaceTab {
  key: string;
  label: string;
  order: number;
  /** A count shown beside the label; null or absent shows none. */
  count?: (workspace: CaseWorkspaceState) => number | null;
  Panel: ComponentType;
}
