import {
  applyRunEvent,
  confirmConversationRun,
  describeAnswerFailure,
  errorText,
  initialRunStreamState,
  randomUuid,
  type RunStreamState,
} from '@tavio/norvel-api';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useServices } from '../../session/services';
import { createAppRunStreams } from '../../host';
import { readConversation, readMessage, readRun, type ChatMessage, type Conversation, type Failure, type PendingQuestion, type RunRecord } from './chatTypes';
import { threadItems } from './threadItems';

interface Options {
  conversationId: string | null;  // null: a draft
  matterId: string | null;
  onConversationChanged: (conversation: Conversation, created: boolean) => void;
}

interface Page {
  records?: unknown[];
}

/** The controller of one chat pane: history, sending, following the run, finalizing, stop and retry. */
export function useConversation({ conversationId: initialId, matterId, onConversationChanged }: Options) {
  const { api } = useServices();
  const streams = useMemo(() => createAppRunStreams(api), [api]);
  const conversations = api.ai.conversations;
  const [conversationId, setConversationId] = useState<string | null>(initialId);
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const [pending, setPending] = useState<PendingQuestion[]>([]);
  const [failure, setFailure] = useState<Failure | null>(null);
  const [followed, setFollowed] = useState<RunStreamState | null>(null);
  const [durations, setDurations] = useState<Record<string, number>>({});
  const [traces, setTraces] = useState<Record<string, string[]>>({});
  const [histLoading, setHistLoading] = useState(initialId !== null);
  const [histError, setHistError] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const followRef = useRef<{ runId: string; abort: AbortController } | null>(null);
  const finalized = useRef(new Set<string>());
  const alive = useRef(true);
  const idRef = useRef(conversationId);
  idRef.current = conversationId;

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      followRef.current?.abort.abort();
    };
  }, []);

  const replaceMessages = useCallback((records: unknown[]) => {
    const list = records.map(readMessage).filter((m): m is ChatMessage => m !== null);
    setMessages(list);
    const ids = new Set(list.map((m) => m.id));
    setPending((current) => current.filter((p) => !p.messageId || !ids.has(p.messageId)));
  }, []);

  const refresh = useCallback(
    async (id: string) => {
      const [detail, page] = await Promise.all([conversations.get<Record<string, unknown>>(id), conversations.messages<Page>(id)]);
      if (!alive.current || idRef.current !== id) return null;
      replaceMessages(page.records ?? []);
      const conversation = readConversation(detail.conversation);
      if (conversation) onConversationChanged(conversation, false);
      return detail;
    },
    [conversations, replaceMessages, onConversationChanged],
  );

  const finalize = useCallback(
    (id: string, run: RunRecord, stages: string[]) => {
      if (run.status === 'failed') setFailure({ kind: 'run', message: describeAnswerFailure(run.errorCode), runId: run.id });
      finalized.current.add(run.id);
      if (run.message) {
        const message = run.message;
        const span = run.finishedAt ? (Date.parse(run.finishedAt) - Date.parse(run.createdAt)) / 1000 : NaN;
        if (Number.isFinite(span) && span > 0) setDurations((d) => ({ ...d, [message.id]: Math.max(1, Math.round(span)) }));
        else if (run.finishedAt) setDurations((d) => ({ ...d, [message.id]: 1 }));
        setTraces((t) => ({ ...t, [message.id]: stages }));
        setMessages((list) => [...list.filter((m) => m.id !== message.id), message]);
      }
      followRef.current = null;
      setFollowed(null);
      void refresh(id).catch(() => {});
    },
    [refresh],
  );

  const follow = useCallback(
    (id: string, runId: string) => {
      followRef.current?.abort.abort();
      const abort = new AbortController();
      followRef.current = { runId, abort };
      let state = initialRunStreamState(runId);
      setFollowed(state);
      const onEvent = (event: Parameters<typeof applyRunEvent>[1]) => {
        if (followRef.current?.runId !== runId) return;
        state = applyRunEvent(state, event);
        setFollowed(state);
      };
      void (async () => {
        try {
          await streams.followConversationRun({ conversationId: id, runId, signal: abort.signal, onEvent });
        } catch {
          // An ended or failed stream is settled by polling the run below.
        }
        if (abort.signal.aborted) return;
        const outcome = await confirmConversationRun({
          getRun: async () => {
            const run = readRun(await conversations.getRun(id, runId));
            if (!run) throw new Error('运行状态格式不对');
            return run;
          },
          signal: abort.signal,
        });
        if (abort.signal.aborted || followRef.current?.runId !== runId) return;
        if (outcome.outcome === 'lost') {
          followRef.current = null;
          setFollowed(null);
          setFailure({ kind: 'poll', message: outcome.message, runId });
        } else if (outcome.outcome === 'terminal') {
          finalize(id, outcome.run, state.stages);
        }
      })();
    },
    [streams, conversations, finalize],
  );

  const reloadHistory = useCallback(() => {
    const id = idRef.current;
    if (!id) return;
    setHistLoading(true);
    setHistError(null);
    refresh(id)
      .then((detail) => {
        const current = detail?.currentRun as { id?: unknown; status?: unknown } | null | undefined;
        if (
          current &&
          typeof current.id === 'string' &&
          (current.status === 'accepted' || current.status === 'running') &&
          !finalized.current.has(current.id) &&
          followRef.current?.runId !== current.id
        ) {
          follow(id, current.id);
        }
      })
      .catch((error: unknown) => {
        if (alive.current) setHistError(errorText(error, '历史对话载入失败'));
      })
      .finally(() => {
        if (alive.current) setHistLoading(false);
      });
  }, [refresh, follow]);

  useEffect(() => {
    if (initialId) reloadHistory();
    // Only the conversation the pane was built for is loaded; a draft's new id keeps the pane.
  }, []);

  const send = useCallback(
    async (rawText: string, fileIds: string[] = []) => {
      const text = rawText.trim();
      if (!text || sending) return;
      setSending(true);
      setFailure(null);
      const key = randomUuid();
      setPending((p) => [...p, { key, text, messageId: null }]);
      try {
        let id = idRef.current;
        if (!id) {
          const created = readConversation(await conversations.create({ title: text.slice(0, 30), matterId }));
          if (!created) throw new Error('会话创建失败');
          id = created.id;
          idRef.current = id;
          setConversationId(id);
          onConversationChanged(created, true);
        }
        const detail = await conversations.get<Record<string, unknown>>(id);
        const body: Record<string, unknown> = { text, expectedContextVersion: detail.contextVersion };
        if (followRef.current) body.interruptRunId = followRef.current.runId;
        if (fileIds.length) body.fileIds = fileIds;
        const answer = await conversations.send<Record<string, unknown>>(id, body);
        const runId = typeof answer.id === 'string' ? answer.id : null;
        const messageId = typeof answer.userMessageId === 'string' ? answer.userMessageId : null;
        setPending((p) => p.map((q) => (q.key === key ? { ...q, messageId } : q)));
        if (runId && alive.current) follow(id, runId);
        void refresh(id).catch(() => {});
      } catch (error) {
        setPending((p) => p.filter((q) => q.key !== key));
        setFailure({ kind: 'send', message: errorText(error, '发送失败，请检查网络后重试'), text });
      } finally {
        setSending(false);
      }
    },
    [sending, conversations, matterId, onConversationChanged, follow, refresh],
  );

  const stop = useCallback(async () => {
    const id = idRef.current;
    const run = followRef.current;
    if (!id || !run) return;
    try {
      await conversations.stopRun(id, run.runId);
    } catch (error) {
      setFailure({ kind: 'poll', message: errorText(error, '停止失败'), runId: run.runId });
    }
  }, [conversations]);

  const retry = useCallback(async () => {
    const id = idRef.current;
    const current = failure;
    if (!current) return;
    setFailure(null);
    if (current.kind === 'send') return send(current.text ?? '');
    if (!id || !current.runId) return;
    if (current.kind === 'poll') return follow(id, current.runId);
    try {
      const detail = await conversations.get<Record<string, unknown>>(id);
      const answer = await conversations.retryRun<Record<string, unknown>>(id, current.runId, { expectedContextVersion: detail.contextVersion });
      if (typeof answer.id === 'string') follow(id, answer.id);
    } catch (error) {
      setFailure({ ...current, message: errorText(error, '重试失败，请稍后再试') });
    }
  }, [failure, send, follow, conversations]);

  const items = useMemo(
    () => threadItems({ messages, pending, failure, followed, durations, traces }),
    [messages, pending, failure, followed, durations, traces],
  );

  return {
    conversationId,
    items,
    busy: followed !== null,
    sending,
    histLoading,
    histError,
    send,
    stop,
    retry,
    reloadHistory,
  };
}

export type ConversationController = ReturnType<typeof useConversation>;
