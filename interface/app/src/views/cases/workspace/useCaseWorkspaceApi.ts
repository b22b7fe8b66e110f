import { errorText, isApiError, type JsonRecord, type Page } from '@tavio/norvel-api';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { toast } from '../../../ui/toasts/toasts';
import { useServices } from '../../../session/services';
import { hasCauseDictionary, labelOf, roleListLabels, trackKey } from '../../../frame/cases/codes';
import { readAllPages } from '../../../frame/cases/loadSnapshot';
import { currentProceeding, inDueOrder, matterOf, stageLabelOf, text, type CaseListItem, type TrackMap } from '../../../frame/cases/snapshot';
import type { CaseWorkspaceApi, CloudState } from './workspaceState';

interface CloudData {
  detail: JsonRecord | null;
  plan: JsonRecord | null;
  cause: JsonRecord | null;
  tasks: JsonRecord[];
  reminders: JsonRecord[];
  events: JsonRecord[];
}

const noData: CloudData = { detail: null, plan: null, cause: null, tasks: [], reminders: [], events: [] };

export interface WorkspaceHooks {
  tracks: TrackMap;
  /** The matters of the case snapshot, to name the one a folder is bound to. */
  cases: readonly CaseListItem[];
  reloadSnapshot: () => void;
  /** The page closes and the case list shows (after deletion). */
  close: () => void;
  openTab: (key: string) => void;
  initialDraftId: string | null;
}

/** The workspace state of one opened matter and the actions on it. */
export function useCaseWorkspaceApi(opened: CaseListItem, hooks: WorkspaceHooks): CaseWorkspaceApi {
  const { api, local } = useServices();
  const matterId = opened.matterId;
  const initialDraftId = hooks.initialDraftId;
  const [item, setItem] = useState(opened);
  const [data, setData] = useState<CloudData>(noData);
  const [cloudState, setCloudState] = useState<CloudState>('loading');
  const [cloudError, setCloudError] = useState<string | null>(null);
  const [actionError, setActionError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const latestReload = useRef(0);
  const hooksRef = useRef(hooks);
  hooksRef.current = hooks;

  // A fresher list item (after a snapshot reload) replaces the opened one.
  useEffect(() => setItem(opened), [opened]);

  const reload = useCallback(async () => {
    latestReload.current += 1;
    const number = latestReload.current;
    setCloudState((state) => (state === 'ready' ? 'ready' : 'loading'));
    try {
      const [detail, plan, tasks, reminders, events] = await Promise.all([
        api.main.getMatter<JsonRecord>(matterId),
        api.main.getPlan<JsonRecord>(matterId),
        readAllPages((query) => api.main.listMatterTasks<Page<JsonRecord>>(matterId, query)),
        readAllPages((query) => api.main.listReminders<Page<JsonRecord>>(matterId, query)),
        readAllPages((query) => api.main.listEvents<Page<JsonRecord>>(matterId, query)),
      ]);
      const matter = matterOf(detail);
      const caseType = text(matter.caseType);
      const causeCode = text(matter.causeCode);
      let cause: JsonRecord | null = null;
      if (causeCode && hasCauseDictionary(caseType)) {
        cause = await api.main.caseCause<JsonRecord>(caseType, causeCode).catch(() => null);
      }
      if (number !== latestReload.current) return;
      setData({ detail, plan, cause, tasks, reminders, events });
      setCloudState('ready');
      setCloudError(null);
    } catch (error) {
      if (number !== latestReload.current) return;
      setCloudState('error');
      setCloudError(errorText(error, '案件详情加载失败'));
    }
  }, [api, matterId]);

  useEffect(() => {
    void reload();
    return () => {
      // Answers of a page that has closed are dropped.
      latestReload.current += 1;
    };
  }, [reload]);

  const runAction = useCallback(async (action: () => Promise<unknown>) => {
    setActionError(null);
    setBusy(true);
    try {
      await action();
      return true;
    } catch (error) {
      setActionError(errorText(error, '操作失败，请重试'));
      return false;
    } finally {
      setBusy(false);
    }
  }, []);

  const update = useCallback(
    (patch: JsonRecord) =>
      runAction(async () => {
        const answer = await api.main.updateMatter<JsonRecord>(matterId, patch);
        const changed = matterOf(answer).id ? matterOf(answer) : answer;
        toast.success('案件信息已保存');
        setItem((current) => {
          const role = text(changed.role) || (typeof patch.role === 'string' ? patch.role : current.role);
          const name = text(changed.title) || (typeof patch.title === 'string' ? patch.title : current.name);
          return { ...current, name, role, roleLabel: labelOf(roleListLabels, role) };
        });
        await reload();
        hooksRef.current.reloadSnapshot();
      }),
    [api, matterId, reload, runAction],
  );

  // The name of the matter a folder is bound to; null when the service no longer has it.
  const nameOfMatter = useCallback(
    async (id: string) => {
      const known = hooksRef.current.cases.find((c) => c.matterId === id);
      if (known) return known.name;
      try {
        return text(matterOf(await api.main.getMatter<JsonRecord>(id)).title) || '另一个案件';
      } catch (error) {
        if (isApiError(error) && error.status === 404) return null;
        throw error;
      }
    },
    [api],
  );

  const linkFolder = useCallback(
    () =>
      runAction(async () => {
        const linked = await local.linkCaseFolder({ matterId, name: item.name, role: item.roleLabel, nameOfMatter });
        if (!linked) return;
        setItem((current) => ({ ...current, localId: linked.localId, sourcePath: linked.sourcePath, fileCount: linked.fileCount }));
        toast.success(`已关联文件夹，共 ${linked.fileCount} 个文件`);
        hooksRef.current.reloadSnapshot();
      }),
    [item.name, item.roleLabel, matterId, nameOfMatter, runAction],
  );

  const unlinkFolder = useCallback(
    () =>
      runAction(async () => {
        if (!item.localId) throw new Error('该案件没有关联本机文件夹');
        await local.deleteLocalCase(item.localId);
        setItem((current) => ({ ...current, localId: null, sourcePath: null, fileCount: null, latestModified: null }));
        toast.success('已取消关联文件夹，源文件夹未改动');
        hooksRef.current.reloadSnapshot();
      }),
    [item.localId, runAction],
  );

  const deleteCloud = useCallback(
    () =>
      runAction(async () => {
        await api.main.deleteMatter(matterId);
        if (item.localId) await local.deleteLocalCase(item.localId);
        hooksRef.current.close();
        hooksRef.current.reloadSnapshot();
      }),
    [api, item.localId, matterId, runAction],
  );

  const sourcePath = item.sourcePath;
  const openFile = useCallback(
    async (relativePath: string) => {
      if (sourcePath) await runAction(() => local.openCasePath(`${sourcePath}/${relativePath}`));
    },
    [runAction, sourcePath],
  );
  const revealFile = useCallback(
    async (relativePath: string) => {
      if (sourcePath) await runAction(() => local.openCasePath(`${sourcePath}/${relativePath}`, { reveal: true }));
    },
    [runAction, sourcePath],
  );
  const openSourceFolder = useCallback(async () => {
    if (sourcePath) await runAction(() => local.openCasePath(sourcePath));
  }, [runAction, sourcePath]);

  const { tracks } = hooks;
  return useMemo(() => {
    const matter = matterOf(data.detail);
    const proceeding = currentProceeding(data.detail);
    const caseType = text(matter.caseType) || item.caseType;
    const role = text(matter.role) || item.role;
    const key = trackKey(caseType, role);
    const track = key in tracks ? (tracks[key] ?? null) : undefined;
    const stage = stageLabelOf(track ?? null, proceeding);
    const pendingTasks = inDueOrder(data.tasks.filter((task) => task.status === 'pending'));
    const settledTasks = inDueOrder(data.tasks.filter((task) => task.status === 'done' || task.status === 'dismissed'));
    const deadlines = inDueOrder(data.tasks.filter((task) => task.kind === 'deadline' && task.status !== 'cancelled'));
    const deadlineTasks = [...deadlines.filter((task) => task.status === 'pending'), ...deadlines.filter((task) => task.status !== 'pending')];
    return {
      matterId,
      initialDraftId,
      item,
      detail: data.detail,
      matter,
      cause: data.cause,
      proceeding,
      plan: data.plan,
      track,
      tracks,
      stageCode: stage.code,
      stageLabel: track === undefined ? '' : stage.label,
      cloudState,
      cloudError,
      tasks: data.tasks,
      reminders: data.reminders,
      events: data.events,
      pendingTasks,
      settledTasks,
      deadlineTasks,
      nextTask: pendingTasks[0] ?? null,
      actionError,
      busy,
      reload,
      runAction,
      clearActionError: () => setActionError(null),
      update,
      linkFolder,
      unlinkFolder,
      deleteCloud,
      openFile,
      revealFile,
      openSourceFolder,
      openTab: (tab: string) => hooksRef.current.openTab(tab),
      reloadSnapshot: () => hooksRef.current.reloadSnapshot(),
    };
  }, [
    actionError, busy, cloudError, cloudState, data, deleteCloud, initialDraftId, item, linkFolder, matterId, openFile, openSourceFolder, reload,
    revealFile, runAction, tracks, unlinkFolder, update,
  ]);
}
