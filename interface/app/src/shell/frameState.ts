import type { CaseListItem } from '../frame/caseSnapshot';
import type { ViewId } from './views';

/** A one-shot request to a view: the frame bumps the counter to fire it again. */
export interface Signal<T> {
  value: T;
  counter: number;
}

export type WorkspaceAction = 'new-doc' | 'new-review';

export interface OpenCase {
  item: CaseListItem;
  tab: string | null;
  draftId: string | null;
}

export interface FrameSignals {
  newCase: Signal<null>;
  caseSegment: Signal<string>;
  conversationFocus: Signal<string | null>;
  chatImport: Signal<unknown>;
  workspaceFocus: Signal<string | null>;
  workspaceAction: Signal<WorkspaceAction | null>;
}

export interface FrameState {
  view: ViewId;
  openCase: OpenCase | null;
  paneCollapsed: boolean;
  paneAnimating: boolean;
  paletteOpen: boolean;
  settingsOpen: boolean;
  feedbackOpen: boolean;
  signingOut: boolean;
  focusTaskId: string | null;
  signals: FrameSignals;
}

export const initialFrameState: FrameState = {
  view: 'workbench',
  openCase: null,
  paneCollapsed: false,
  paneAnimating: false,
  paletteOpen: false,
  settingsOpen: false,
  feedbackOpen: false,
  signingOut: false,
  focusTaskId: null,
  signals: {
    newCase: { value: null, counter: 0 },
    caseSegment: { value: '全部', counter: 0 },
    conversationFocus: { value: null, counter: 0 },
    chatImport: { value: null, counter: 0 },
    workspaceFocus: { value: null, counter: 0 },
    workspaceAction: { value: null, counter: 0 },
  },
};

export type FrameEvent =
  | { type: 'navigate'; view: ViewId }
  | { type: 'openCase'; item: CaseListItem; tab?: string | null; draftId?: string | null }
  | { type: 'closeCase' }
  | { type: 'refreshOpenCase'; cases: readonly CaseListItem[] }
  | { type: 'togglePane' }
  | { type: 'paneSettled' }
  | { type: 'setPalette'; open: boolean }
  | { type: 'setSettings'; open: boolean }
  | { type: 'setFeedback'; open: boolean }
  | { type: 'setSigningOut'; running: boolean }
  | { type: 'focusTask'; taskId: string }
  | { type: 'fire'; signal: keyof FrameSignals; value?: unknown }
  | { type: 'consumed'; signal: keyof FrameSignals };

function fire<K extends keyof FrameSignals>(signals: FrameSignals, key: K, value: FrameSignals[K]['value']): FrameSignals {
  return { ...signals, [key]: { value, counter: signals[key].counter + 1 } };
}

export function frameReducer(state: FrameState, event: FrameEvent): FrameState {
  switch (event.type) {
    case 'navigate':
      // Navigating always leaves the open case and shows a collapsed pane again.
      return { ...state, view: event.view, openCase: null, paneCollapsed: false, focusTaskId: null };
    case 'openCase':
      return { ...state, view: 'cases', openCase: { item: event.item, tab: event.tab ?? null, draftId: event.draftId ?? null } };
    case 'closeCase':
      return { ...state, view: 'cases', openCase: null };
    case 'refreshOpenCase': {
      if (!state.openCase) return state;
      const fresh = event.cases.find((c) => c.id === state.openCase?.item.id);
      return fresh ? { ...state, openCase: { ...state.openCase, item: fresh } } : state;
    }
    case 'togglePane':
      return { ...state, paneCollapsed: !state.paneCollapsed, paneAnimating: true };
    case 'paneSettled':
      return { ...state, paneAnimating: false };
    case 'setPalette':
      return { ...state, paletteOpen: event.open };
    case 'setSettings':
      return { ...state, settingsOpen: event.open };
    case 'setFeedback':
      return { ...state, feedbackOpen: event.open };
    case 'setSigningOut':
      return { ...state, signingOut: event.running };
    case 'focusTask':
      return { ...state, focusTaskId: event.taskId };
    case 'fire':
      return { ...state, signals: fire(state.signals, event.signal, event.value as never) };
    case 'consumed': {
      const signals = { ...state.signals };
      if (event.signal === 'newCase' || event.signal === 'caseSegment') {
        signals[event.signal] = { ...signals[event.signal], counter: 0 } as never;
      } else {
        signals[event.signal] = { ...signals[event.signal], value: null } as never;
      }
      return { ...state, signals };
    }
  }
}
