import { errorText } from '@tavio/norvel-api';
import { useCallback, useRef, useState } from 'react';
import { emptySnapshot, type CaseSnapshot } from './cases/caseSnapshot';

export interface SnapshotState {
  snapshot: CaseSnapshot;
  loading: boolean;
  error: string | null;
}

/**
 * The case snapshot with numbered loads: only the newest load may set the
 * snapshot, its error or the loading flag, so a slow earlier answer never
 * overwrites a later one.
 */
export function useCaseSnapshot(load: () => Promise<CaseSnapshot>): SnapshotState & { reload: () => Promise<CaseSnapshot | null> } {
  const [state, setState] = useState<SnapshotState>({ snapshot: emptySnapshot, loading: false, error: null });
  const latest = useRef(0);
  const reload = useCallback(async () => {
    latest.current += 1;
    const number = latest.current;
    setState((s) => ({ ...s, loading: true }));
    try {
      const snapshot = await load();
      if (number === latest.current) setState({ snapshot, loading: false, error: null });
      return snapshot;
    } catch (error) {
      if (number === latest.current) setState((s) => ({ ...s, loading: false, error: errorText(error, '案件列表加载失败，请重试') }));
      return null;
    }
  }, [load]);
  return { ...state, reload };
}
