import { applyDraftEvent, errorText, initialDraftStreamState, type DraftStreamState, type JsonRecord } from '@tavio/norvel-api';
import { compareSections, type SectionReview } from '@tavio/text-diff';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { createAppRunStreams } from '../../../../../host/appApi';
import { useServices } from '../../../../../session/services';
import { toast } from '../../../../../ui/toasts/toasts';
import { comparableContent, isRunActive, type DocumentView, type Section } from './model';

const pollEveryMs = 2500;
const pollForMs = 300_000;

export interface PendingRewrite {
  key: string;
  title: string;
  baseVersionNo: number;
  before: NonNullable<ReturnType<typeof comparableContent>>;
}

export interface OpenReview {
  key: string;
  title: string;
  review: SectionReview;
}

/**
 * The document page's state: the view, the drafting run followed by polling and its event
 * stream, the rewrite waiting for review, and every change. Only the newest load may change
 * the page; leaving the page ends the polling and the stream.
 */
export function useDocumentPage(documentId: string) {
  const { api } = useServices();
  const streams = useMemo(() => createAppRunStreams(api), [api]);
  const [view, setView] = useState<DocumentView | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [stream, setStream] = useState<DraftStreamState>(initialDraftStreamState);
  const [review, setReview] = useState<OpenReview | null>(null);
  const pending = useRef<PendingRewrite | null>(null);
  const generation = useRef(0);
  const streamAbort = useRef<AbortController | null>(null);
  const alive = useRef(true);

  const closeStream = useCallback(() => {
    streamAbort.current?.abort();
    streamAbort.current = null;
  }, []);

  // Evaluates a rewrite waiting for review once a run has finished.
  const evaluateRewrite = useCallback((next: DocumentView) => {
    const rewrite = pending.current;
    if (!rewrite || isRunActive(next)) return;
    pending.current = null;
    if (next.version.versionNo === rewrite.baseVersionNo) return;
    const after = comparableContent(next.version.sections.find((s) => s.key === rewrite.key));
    if (!after) return;
    const result = compareSections(rewrite.before, after);
    if (result.changes === 0) {
      toast.info('AI 没有改动「' + rewrite.title + '」');
      return;
    }
    setReview({ key: rewrite.key, title: rewrite.title, review: result });
  }, []);

  const finishRun = useCallback(
    (next: DocumentView) => {
      closeStream();
      setStream(initialDraftStreamState());
      evaluateRewrite(next);
      if (next.drafting?.status === 'failed') {
        const code = next.drafting.error?.code;
        setError('起草失败' + (code ? '（' + code + '）' : ''));
      }
    },
    [closeStream, evaluateRewrite],
  );

  const follow = useCallback(
    (first: DocumentView, mine: number) => {
      const runId = first.drafting?.runId;
      closeStream();
      setStream(initialDraftStreamState());
      if (runId) {
        const controller = new AbortController();
        streamAbort.current = controller;
        void streams
          .readDocumentRunEvents({
            documentId,
            runId,
            signal: controller.signal,
            onEvent: (event) => {
              if (generation.current === mine && alive.current) setStream((state) => applyDraftEvent(state, event));
            },
          })
          .catch(() => {});
      }
      const started = Date.now();
      const poll = async () => {
        while (alive.current && generation.current === mine && Date.now() - started < pollForMs) {
          await new Promise((resolve) => setTimeout(resolve, pollEveryMs));
          if (!alive.current || generation.current !== mine) return;
          try {
            const next = await api.main.documents.get<DocumentView>(documentId);
            if (!alive.current || generation.current !== mine) return;
            setView(next);
            if (!isRunActive(next)) {
              finishRun(next);
              return;
            }
          } catch {
            // a failed poll is skipped; the next one asks again
          }
        }
      };
      void poll();
    },
    [api, closeStream, documentId, finishRun, streams],
  );

  const load = useCallback(async () => {
    const mine = ++generation.current;
    try {
      const next = await api.main.documents.get<DocumentView>(documentId);
      if (!alive.current || generation.current !== mine) return;
      setView(next);
      if (isRunActive(next)) follow(next, mine);
      else finishRun(next);
    } catch (err) {
      if (alive.current && generation.current === mine) setError(errorText(err, '文书加载失败'));
    }
  }, [api, documentId, finishRun, follow]);

  useEffect(() => {
    alive.current = true;
    void load();
    return () => {
      alive.current = false;
      generation.current++;
      closeStream();
    };
  }, [load, closeStream]);

  const version = view?.document.version as number | string | undefined;

  /** Runs a change that answers a new view; a 409 reloads the page's copy. */
  const change = useCallback(
    async (action: () => Promise<DocumentView>, fallback: string): Promise<boolean> => {
      setError(null);
      try {
        const next = await action();
        setView(next);
        return true;
      } catch (err) {
        setError(errorText(err, fallback));
        const status = (err as { status?: number }).status;
        if (status === 409) void load();
        return false;
      }
    },
    [load],
  );

  const startRun = useCallback(
    async (instructions?: string) => {
      if (version === undefined) return false;
      setError(null);
      try {
        await api.main.documents.redraft(documentId, instructions ? { version, instructions } : { version });
        await load();
        return true;
      } catch (err) {
        setError(errorText(err, '起草启动失败'));
        return false;
      }
    },
    [api, documentId, load, version],
  );

  const revise = useCallback(
    async (section: Section, instruction: string) => {
      if (!view || version === undefined) return false;
      const before = comparableContent(section);
      pending.current = before ? { key: section.key, title: section.title, baseVersionNo: view.version.versionNo, before } : null;
      setReview(null);
      setError(null);
      try {
        await api.main.documents.revise(documentId, section.key, { version, instruction });
        await load();
        return true;
      } catch (err) {
        pending.current = null;
        setError(errorText(err, '改写启动失败'));
        return false;
      }
    },
    [api, documentId, load, version, view],
  );

  const stop = useCallback(async () => {
    const runId = view?.drafting?.runId;
    if (!runId) return;
    setError(null);
    try {
      await api.ai.documents.stopRun(documentId, runId);
      await load();
    } catch (err) {
      setError(errorText(err, '停止失败'));
    }
  }, [api, documentId, load, view]);

  const saveSections = useCallback(
    (sections: JsonRecord[], changeSummary: string) =>
      version === undefined
        ? Promise.resolve(false)
        : change(() => api.main.documents.patchSections<DocumentView>(documentId, { version, sections, changeSummary }), '保存失败'),
    [api, change, documentId, version],
  );

  return {
    view,
    error,
    setError,
    stream,
    review,
    closeReview: () => setReview(null),
    reload: load,
    change,
    startRun,
    revise,
    stop,
    saveSections,
  };
}

export type DocumentPageState = ReturnType<typeof useDocumentPage>;
