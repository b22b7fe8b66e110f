import { DEFAULT_DRAWER_TOOL, findLocalTool, type ToolId } from '@tavio/legal-calc';
import { useCallback, useMemo, useState } from 'react';

export interface ToolDrawerState {
  opened: boolean;
  /** The drawer's tool: "fee" until another is opened. */
  toolId: ToolId;
  /** Opens the drawer on a local tool; an unknown id opens the current one. */
  open: (toolId: string) => void;
  close: () => void;
}

/** The frame's tool drawer: whether it is open and on which tool. */
export function useToolDrawer(): ToolDrawerState {
  const [state, setState] = useState<{ opened: boolean; toolId: ToolId }>({ opened: false, toolId: DEFAULT_DRAWER_TOOL });
  const open = useCallback((toolId: string) => {
    setState((current) => ({ opened: true, toolId: findLocalTool(toolId)?.id ?? current.toolId }));
  }, []);
  const close = useCallback(() => setState((current) => ({ ...current, opened: false })), []);
  return useMemo(() => ({ ...state, open, close }), [state, open, close]);
}
