import { useEffect, useRef } from 'react';
import { isMacPlatform } from '../ui/shortcutLabel';
import type { FrameState } from './frameState';
import { decideShortcut, isDialogOpen, type ShortcutAction } from './shortcuts';

/** The frame's key listener: on the whole window, in the capture phase. */
export function useShortcuts(state: FrameState, viewIds: readonly string[], run: (action: ShortcutAction) => void) {
  const latest = useRef({ state, viewIds, run });
  latest.current = { state, viewIds, run };
  useEffect(() => {
    const isMac = isMacPlatform();
    const onKeyDown = (event: KeyboardEvent) => {
      const { state: s, viewIds: ids, run: act } = latest.current;
      const action = decideShortcut(event, {
        isMac,
        viewIds: ids,
        settingsOpen: s.settingsOpen,
        paletteOpen: s.paletteOpen,
        dialogOpen: isDialogOpen(),
        caseOpen: s.openCase !== null,
      });
      if (!action) return;
      event.preventDefault();
      act(action);
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => window.removeEventListener('keydown', onKeyDown, true);
  }, []);
}
