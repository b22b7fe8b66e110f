import { createContext, useContext } from 'react';
import type { CaseListItem, CaseSnapshot } from './cases/caseSnapshot';
import type { OpenTarget } from './openTarget';
import type { ViewDefinition, ViewIntent } from './viewDefinition';

/** The case shown in place of the case list, with the tab and draft it opened on. */
export interface OpenCase {
  item: CaseListItem;
  tab: string | null;
  draftId: string | null;
}

/** What the frame hands to every view: where we are, how to go elsewhere, the shared case snapshot. */
export interface FrameApi {
  /** Every view in rail order. */
  views: readonly ViewDefinition[];
  /** The id of the view on screen. */
  view: string;
  navigate: (view: string) => void;
  /**
   * Asks a view to do something: switches to it (unless `stay`) and hands it the intent,
   * which its `useViewIntent` handler takes once.
   */
  send: (view: string, action: string, payload?: unknown, options?: { stay?: boolean }) => void;
  /** The intent waiting for its view, if any. */
  intent: ViewIntent | null;
  consumeIntent: (serial: number) => void;
  openTarget: (target: OpenTarget | null) => Promise<void>;

  openCase: OpenCase | null;
  showCase: (item: CaseListItem, tab?: string | null, draftId?: string | null) => void;
  closeCase: () => void;
  openMatter: (matterId: string, tab?: string) => Promise<void>;
  snapshot: CaseSnapshot;
  snapshotLoading: boolean;
  snapshotError: string | null;
  reloadSnapshot: () => Promise<CaseSnapshot | null>;

  /** The element views render their context list into. */
  paneElement: HTMLElement | null;
  togglePane: () => void;
}

export const FrameContext = createContext<FrameApi | null>(null);

export function useFrame(): FrameApi {
  const frame = useContext(FrameContext);
  if (!frame) throw new Error('useFrame outside the frame');
  return frame;
}
