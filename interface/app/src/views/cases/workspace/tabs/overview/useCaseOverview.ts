import { errorText, isApiError, type JsonRecord } from '@tavio/norvel-api';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useServices } from '../../../../../frame';

const followEveryMs = 3000;
const followForMs = 180_000;

export interface OverviewAnswer {
  overview: JsonRecord | null;
  stale: boolean;
  currentInputHash: string | null;
}

/** The case overview of a matter: load, follow a running generation, regenerate, patch and restore. */
export function useCaseOverview(matterId: string) {
  const { api } = useServices();
  const [answer, setAnswer] = useState<OverviewAnswer | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const following = useRef(0);
  const alive = useRef(true);

  useEffect(
    () => () => {
      alive.current = false;
      following.current += 1;
    },
    [],
  );

  const read = useCallback(async (): Promise<OverviewAnswer> => {
    const got = await api.main.matterOverview<JsonRecord>(matterId);
    const overview = typeof got?.overview === 'object' && got.overview !== null ? (got.overview as JsonRecord) : null;
    return { overview, stale: got?.stale === true, currentInputHash: typeof got?.currentInputHash === 'string' ? got.currentInputHash : null };
  }, [api, matterId]);

  /** Fetches again every 3 s for at most 180 s while the overview is generating. */
  const follow = useCallback(async () => {
    const mine = ++following.current;
    const until = Date.now() + followForMs;
    while (Date.now() < until) {
      await new Promise((resolve) => setTimeout(resolve, followEveryMs));
      if (mine !== following.current || !alive.current) return;
      try {
        const next = await read();
        if (mine !== following.current || !alive.current) return;
        setAnswer(next);
        if (!next.overview || next.overview.status !== 'generating') return;
      } catch {
        return;
      }
    }
  }, [read]);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      const next = await read();
      if (!alive.current) return;
      setAnswer(next);
      setError(null);
      if (next.overview?.status === 'generating') void follow();
    } catch (err) {
      if (alive.current) setError(errorText(err, '案情概览加载失败'));
    } finally {
      if (alive.current) setLoading(false);
    }
  }, [follow, read]);

  useEffect(() => {
    void load();
  }, [load]);

  const regenerate = useCallback(async () => {
    setBusy(true);
    setError(null);
    try {
      const got = await api.main.regenerateMatterOverview<JsonRecord>(matterId, { force: true });
      const overview = (got?.overview ?? null) as JsonRecord | null;
      const queued = got?.queued === true;
      setAnswer((current) => ({
        overview: overview ? (queued ? { ...overview, status: 'generating' } : overview) : (current?.overview ?? null),
        stale: false,
        currentInputHash: current?.currentInputHash ?? null,
      }));
      if (queued) void follow();
    } catch (err) {
      if ((isApiError(err) && err.status === 409) || (err instanceof Error && err.message.includes('生成中'))) {
        setAnswer((current) => (current?.overview ? { ...current, overview: { ...current.overview, status: 'generating' } } : current));
        void follow();
      } else {
        setError(errorText(err, '重新生成失败'));
      }
    } finally {
      setBusy(false);
    }
  }, [api, follow, matterId]);

  /** Replaces the shown overview with the service's answer; stale and input hash stay as they were. */
  const replaceWith = useCallback(async (change: () => Promise<JsonRecord>, fallback: string) => {
    setBusy(true);
    setError(null);
    try {
      const got = await change();
      const overview = (typeof got?.overview === 'object' && got.overview !== null ? got.overview : got) as JsonRecord;
      setAnswer((current) => ({ overview, stale: current?.stale ?? false, currentInputHash: current?.currentInputHash ?? null }));
      return true;
    } catch (err) {
      setError(errorText(err, fallback));
      return false;
    } finally {
      setBusy(false);
    }
  }, []);

  const patchParagraph = useCallback(
    (sourceId: string, change: { text: string } | { locked: boolean }) =>
      replaceWith(
        () => api.main.overview.patch<JsonRecord>(matterId, { version: answer?.overview?.version, paragraphs: [{ id: sourceId, ...change }] }),
        '保存失败',
      ),
    [answer?.overview?.version, api, matterId, replaceWith],
  );

  const restore = useCallback(
    (versionNo: number) => replaceWith(() => api.main.overview.restore<JsonRecord>(matterId, versionNo), '回滚失败'),
    [api, matterId, replaceWith],
  );

  return { answer, loading, error, busy, reload: load, regenerate, patchParagraph, restore };
}
