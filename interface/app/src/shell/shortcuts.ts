export type ShortcutAction =
  | { kind: 'closeSettings' }
  | { kind: 'togglePalette' }
  | { kind: 'navigate'; view: string }
  | { kind: 'togglePane' }
  | { kind: 'openSettings' }
  | { kind: 'closeCase' };

export interface ShortcutKey {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
  shiftKey: boolean;
  isComposing?: boolean;
}

export interface ShortcutState {
  isMac: boolean;
  /** The views in rail order: Ctrl/⌘ with a digit opens the one at that position. */
  viewIds: readonly string[];
  settingsOpen: boolean;
  paletteOpen: boolean;
  dialogOpen: boolean;
  caseOpen: boolean;
}

/** The frame's reaction to one key press, or null when the key is not a shortcut here. */
export function decideShortcut(event: ShortcutKey, state: ShortcutState): ShortcutAction | null {
  if (event.isComposing) return null;
  const modifier = state.isMac ? event.metaKey : event.ctrlKey;
  if (!modifier) {
    if (event.key !== 'Escape' || state.dialogOpen) return null;
    // Escape leaves the settings overlay first; only then does it close the open case.
    if (state.settingsOpen) return { kind: 'closeSettings' };
    return state.caseOpen ? { kind: 'closeCase' } : null;
  }
  const key = event.key.toLowerCase();
  if (state.settingsOpen) return key === ',' && !state.dialogOpen ? { kind: 'closeSettings' } : null;
  if (key === 'k') return state.paletteOpen || !state.dialogOpen ? { kind: 'togglePalette' } : null;
  if (state.dialogOpen) return null;
  if (/^[1-9]$/.test(key)) {
    const view = state.viewIds[Number(key) - 1];
    return view ? { kind: 'navigate', view } : null;
  }
  if (event.shiftKey && key === 's') return { kind: 'togglePane' };
  if (key === ',') return { kind: 'openSettings' };
  return null;
}

const dialogRoles = '[role="dialog"], [role="alertdialog"], [role="menu"], [role="listbox"]';

function isShown(el: Element): boolean {
  if (el.closest('[hidden]')) return false;
  // Some components keep a closed list box in the page, only hidden by style.
  return typeof el.checkVisibility === 'function' ? el.checkVisibility() : true;
}

/** A dialog counts as open while the page shows a dialog, alert dialog, menu or list box. */
export function isDialogOpen(root: ParentNode = document): boolean {
  return Array.from(root.querySelectorAll(dialogRoles)).some(isShown);
}
