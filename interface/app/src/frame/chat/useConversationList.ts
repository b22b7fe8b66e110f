import { errorText, type Page } from '@tavio/norvel-api';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useServices } from '../../session/services';
import { readConversation, type Conversation } from './chatTypes';

export const CONVERSATION_PAGE_SIZE = 20;

function byUpdatedDesc(a: Conversation, b: Conversation) {
  return a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0;
}

/**
 * The conversations of the "AI 问答" rail: pages of 20, newest first. With a matter, that
 * matter's conversations (the case pane's history), up to 100.
 */
export function useConversationList(matterId: string | null = null) {
  const pageSize = matterId ? 100 : CONVERSATION_PAGE_SIZE;
  const { api } = useServices();
  const [page, setPage] = useState(1);
  const [records, setRecords] = useState<Conversation[]>([]);
  const [total, setTotal] = useState(0);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const latest = useRef(0);

  const load = useCallback(
    (wanted: number) => {
      const number = ++latest.current;
      setLoading(true);
      setError(null);
      api.ai.conversations
        .list<Page<unknown>>(matterId ? { current: wanted, pageSize, matterId } : { current: wanted, pageSize })
        .then((answer) => {
          if (number !== latest.current) return;
          const list = (answer.records ?? []).map(readConversation).filter((c): c is Conversation => c !== null);
          // A page past the end after deletions: the last page instead.
          if (list.length === 0 && wanted > 1 && answer.total > 0) return load(Math.ceil(answer.total / pageSize));
          setPage(wanted);
          setRecords(list);
          setTotal(answer.total);
        })
        .catch((failure: unknown) => {
          if (number === latest.current) setError(errorText(failure, '会话列表加载失败'));
        })
        .finally(() => {
          if (number === latest.current) setLoading(false);
        });
    },
    [api, matterId, pageSize],
  );

  useEffect(() => {
    load(1);
    return () => {
      latest.current += 1;
    };
  }, [load]);

  /** A conversation created or changed: moved to the top of the first page. */
  const upsert = useCallback(
    (conversation: Conversation, created: boolean) => {
      let missing = false;
      setRecords((list) => {
        const present = list.some((c) => c.id === conversation.id);
        missing = !present;
        if (!present && page !== 1) return list;
        const next = present ? list.map((c) => (c.id === conversation.id ? conversation : c)) : [conversation, ...list];
        return next.sort(byUpdatedDesc).slice(0, pageSize);
      });
      if (created) setTotal((t) => t + 1);
      if (missing && page !== 1) load(1);
    },
    [page, load, pageSize],
  );

  const removeLocal = useCallback(
    (ids: string[]) => {
      setRecords((list) => list.filter((c) => !ids.includes(c.id)));
      setTotal((t) => Math.max(0, t - ids.length));
      load(page);
    },
    [load, page],
  );

  return { page, records, total, loading, error, load, upsert, removeLocal, pageCount: Math.max(1, Math.ceil(total / pageSize)) };
}
