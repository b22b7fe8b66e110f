import type { CaseListItem, OpenCase, ViewIntent } from '../frame';

export interface FrameState {
  view: string;
  openCase: OpenCase | null;
  intent: ViewIntent | null;
  /** Intents sent so far; numbers each one. */
  intentsSent: number;
  paneCollapsed: boolean;
  paneAnimating: boolean;
  paletteOpen: boolean;
  settingsOpen: boolean;
  feedbackOpen: boolean;
  signingOut: boolean;
}

export function initialFrameState(view: string): FrameState {
  return {
    view,
    openCase: null,
    intent: null,
    intentsSent: 0,
    paneCollapsed: false,
    paneAnimating: false,
    paletteOpen: false,
    settingsOpen: false,
    feedbackOpen: false,
    signingOut: false,
  };
}

export type FrameEvent =
  | { type: 'navigate'; view: string }
  | { type: 'send'; view: string; action: string; payload: unknown; stay: boolean }
  | { type: 'consumeIntent'; serial: number }
  | { type: 'openCase'; item: CaseListItem; tab?: string | null; draftId?: string | null }
  | { type: 'closeCase' }
  | { type: 'refreshOpenCase'; cases: readonly CaseListItem[] }
  | { type: 'togglePane' }
  | { type: 'paneSettled' }
  | { type: 'setPalette'; open: boolean }
  | { type: 'setSettings'; open: boolean }
  | { type: 'setFeedback'; open: boolean }
  | { type: 'setSigningOut'; running: boolean };

/** The view that lists cases; an open case is shown in its place. */
export const casesViewId = 'cases';

function navigated(state: FrameState, view: string): FrameState {
  // Navigating always leaves the open case, shows a collapsed pane again and drops an intent
  // no view took.
  return { ...state, view, openCase: null, paneCollapsed: false, intent: null };
}

export function frameReducer(state: FrameState, event: FrameEvent): FrameState {
  switch (event.type) {
    case 'navigate':
      return navigated(state, event.view);
    case 'send': {
      const base = event.stay ? state : navigated(state, event.view);
      const serial = state.intentsSent + 1;
      return { ...base, intentsSent: serial, intent: { view: event.view, action: event.action, payload: event.payload, serial } };
    }
    case 'consumeIntent':
      return state.intent?.serial === event.serial ? { ...state, intent: null } : state;
    case 'openCase':
      return { ...state, view: casesViewId, openCase: { item: event.item, tab: event.tab ?? null, draftId: event.draftId ?? null } };
    case 'closeCase':
      return { ...state, view: casesViewId, openCase: null };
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
  }
}
