import { createContext, useContext } from 'react';
import type { CaseListItem, CaseSnapshot } from './caseSnapshot';
import type { FrameEvent, FrameSignals, FrameState } from '../shell/frameState';
import type { OpenTarget } from './openTarget';
import type { ViewId } from '../shell/views';

/** What the frame hands to every view. */
export interface FrameApi {
  state: FrameState;
  dispatch: (event: FrameEvent) => void;
  snapshot: CaseSnapshot;
  snapshotLoading: boolean;
  snapshotError: string | null;
  reloadSnapshot: () => Promise<CaseSnapshot | null>;
  navigate: (view: ViewId) => void;
  openCase: (item: CaseListItem) => void;
  openMatter: (matterId: string, tab?: string) => Promise<void>;
  openTarget: (target: OpenTarget | null) => Promise<void>;
  signOut: () => Promise<void>;
  signals: FrameSignals;
  /** The element views render their context list into. */
  paneElement: HTMLElement | null;
  /** Opens the tool drawer on a local tool ("fee", "deadline", ...). */
  openToolDrawer: (toolId: string) => void;
}

export const FrameContext = createContext<FrameApi | null>(null);

export function useFrame(): FrameApi {
  const frame = useContext(FrameContext);
  if (!frame) throw new Error('useFrame outside the frame');
  return frame;
}
