import type { JsonRecord, Page } from '@tavio/norvel-api';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';
import { useTenantKey } from '../../../../../session/queries';
import { useServices } from '../../../../../session/services';
import { newestFirst } from './intakeModel';

/** The intake drafts of a matter (read 100 per page, at most 5 pages), newest first. */
export function useDraftList(matterId: string) {
  const { api } = useServices();
  const key = useTenantKey();
  return useQuery({
    queryKey: key('intake', matterId, 'list'),
    queryFn: async () => {
      const all: JsonRecord[] = [];
      for (let current = 1; current <= 5; current += 1) {
        const page = await api.main.intakeDrafts.list<Page<JsonRecord>>(matterId, { current, pageSize: 100 });
        all.push(...page.records);
        if (all.length >= page.total || page.records.length < 100) break;
      }
      return newestFirst(all);
    },
  });
}

/** One draft; the key changes with the id, so a newer open supersedes an older one. */
export function useDraft(matterId: string, draftId: string) {
  const { api } = useServices();
  const key = useTenantKey();
  const queryKey = key('intake', matterId, 'draft', draftId);
  const client = useQueryClient();
  const query = useQuery({ queryKey, queryFn: () => api.main.intakeDrafts.get(matterId, draftId), staleTime: 0 });
  /** Puts an answered draft in place of the shown one. */
  const replace = useCallback((draft: JsonRecord) => client.setQueryData(queryKey, draft), [client, queryKey]);
  return { ...query, replace };
}

/** Marks the draft list to be read again. */
export function useReloadDraftList(matterId: string): () => Promise<void> {
  const client = useQueryClient();
  const key = useTenantKey();
  return () => client.invalidateQueries({ queryKey: key('intake', matterId, 'list') });
}
