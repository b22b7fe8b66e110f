import { errorText } from '@tavio/norvel-api';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';
import { useTenantKey } from '../../session/queries';
import type { SnapshotLoad } from './loadSnapshot';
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
 * demand. The rows show while details still arrive; `loading` stays set until the load is whole.
 * A reload cancels the one still running, so a slow earlier answer never overwrites a later one;
 * after a failure the last good snapshot stays with the error beside it.
 */
export function useCaseSnapshot(load: SnapshotLoad): SnapshotState & { reload: () => Promise<CaseSnapshot | null> } {
  const key = useTenantKey();
  const queryClient = useQueryClient();
  const queryKey = key(...casesKey, 'snapshot');
  const query = useQuery({
    queryKey,
    queryFn: ({ signal }) =>
      load({
        signal,
        earlier: queryClient.getQueryData<CaseSnapshot>(queryKey),
        onPartial: (partial) => queryClient.setQueryData(queryKey, partial),
      }),
  });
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
