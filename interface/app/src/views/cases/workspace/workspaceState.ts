import type { JsonRecord } from '@tavio/norvel-api';
import { createContext, useContext } from 'react';
import type { CaseListItem, TrackMap } from '../../../frame/cases/snapshot';

export type CloudState = 'loading' | 'ready' | 'error';

/** Everything the case workspace knows about the open matter; every tab reads it. */
export interface CaseWorkspaceState {
  matterId: string;
  /** The opened list item; it takes the new name, role and folder after changes. */
  item: CaseListItem;
  detail: JsonRecord | null;
  /** The matter record of the detail, or an empty record before it is loaded. */
  matter: JsonRecord;
  cause: JsonRecord | null;
  proceeding: JsonRecord | null;
  plan: JsonRecord | null;
  /** A record, null (not modelled) or undefined (not in the track map). */
  track: JsonRecord | null | undefined;
  tracks: TrackMap;
  stageCode: string;
  stageLabel: string;
  cloudState: CloudState;
  cloudError: string | null;
  /** The intake draft the workspace was opened for (a case just created from a description), or null. */
  initialDraftId: string | null;
  tasks: JsonRecord[];
  reminders: JsonRecord[];
  events: JsonRecord[];
  pendingTasks: JsonRecord[];
  settledTasks: JsonRecord[];
  deadlineTasks: JsonRecord[];
  nextTask: JsonRecord | null;
  /** Text of the last failed action, shown in the page's error bar or the open dialog. */
  actionError: string | null;
  /** Whether an action started through `runAction` is running. */
  busy: boolean;
}

export interface CaseWorkspaceApi extends CaseWorkspaceState {
  reload: () => Promise<void>;
  /**
   * Runs one action: clears the action error, runs it and on failure sets the error to the
   * service's sentence (fallback "操作失败，请重试"). Yields whether it succeeded.
   */
  runAction: (action: () => Promise<unknown>) => Promise<boolean>;
  clearActionError: () => void;
  /** Changes the matter; the list item follows and the case list reloads. */
  update: (patch: JsonRecord) => Promise<boolean>;
  linkFolder: () => Promise<boolean>;
  unlinkFolder: () => Promise<boolean>;
  deleteCloud: () => Promise<boolean>;
  openFile: (relativePath: string) => Promise<void>;
  revealFile: (relativePath: string) => Promise<void>;
  openSourceFolder: () => Promise<void>;
  /** Shows another tab of the workspace. */
  openTab: (key: string) => void;
  /** Asks the frame to reload the case snapshot (after changes that the list shows). */
  reloadSnapshot: () => void;
}

export const CaseWorkspaceContext = createContext<CaseWorkspaceApi | null>(null);

export function useCaseWorkspace(): CaseWorkspaceApi {
  const workspace = useContext(CaseWorkspaceContext);
  if (!workspace) throw new Error('useCaseWorkspace outside a case workspace');
  return workspace;
}
