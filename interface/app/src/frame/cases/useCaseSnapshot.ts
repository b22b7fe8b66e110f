import { errorText } from '@tavio/norvel-api';
import { useQuery } from '@tanstack/react-query';
import { useCallback } from 'react';
import { useTenantKey } from '../../session/queries';
import { emptySnapshot, type CaseSnapshot } from './snapshot';

export interface SnapshotState {
  snapshot: CaseSnapshot;
  loading: boolean;
  error: string | null;
}

/** The key of the case snapshot under the tenant; a write that changes cases invalidates `casesKey`. */
export const casesKey = ['cases'] as const;

/**
 * The case snapshot as a query: loaded on first use, kept while the frame lives, reloaded on
 * demand. A reload cancels the one still running, so a slow earlier answer never overwrites a
 * later one; after a failure the last good snapshot stays with the error beside it.
 */
export function useCaseSnapshot(load: () => Promise<CaseSnapshot>): SnapshotState & { reload: () => Promise<CaseSnapshot | null> } {
  const key = useTenantKey();
  const query = useQuery({ queryKey: key(...casesKey, 'snapshot'), queryFn: load });
  const { refetch } = query;
  const reload = useCallback(async () => {
    const result = await refetch();
    return result.isError ? null : (result.data ?? null);
  }, [refetch]);
  return {
    snapshot: query.data ?? emptySnapshot,
    loading: query.isFetching,
    error: query.error ? errorText(query.error, '案件列表加载失败，请重试') : null,
    reload,
  };
}
