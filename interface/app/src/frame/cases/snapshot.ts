import type { JsonRecord } from '@tavio/norvel-api';
import type { CalendarDate } from '@tavio/legal-calc';
import type { LocalCase } from '../../host/localRecords';
import { labelOf, roleListLabels } from './codes';
import { dayCount } from './dates';

// The case snapshot: cloud matters merged with this machine's local registrations, with the
// pending tasks, details and tracks that the case list, the workspace and the workbench read.

/** One matter as the case list shows it, merged with its local registration when there is one. */
export interface CaseListItem {
  id: string;
  matterId: string;
  localId: string | null;
  name: string;
  caseType: string;
  role: string;
  status: string;
  updatedAt: string;
  roleLabel: string;
  sourcePath: string | null;
  fileCount: number | null;
  latestModified: string | null;
}

export type PreservationLevel = 'overdue' | 'urgent' | 'warn';

export interface PreservationAlert {
  task: JsonRecord;
  level: PreservationLevel;
  days: number;
}

/** Track map: key case type + ":" + role → the track, or null when the service models none. */
export type TrackMap = Readonly<Record<string, JsonRecord | null>>;

export interface CaseSnapshot {
  cases: CaseListItem[];
  pendingTasks: JsonRecord[];
  nextByMatter: Record<string, JsonRecord>;
  preservationByMatter: Record<string, PreservationAlert>;
  details: Record<string, JsonRecord | null>;
  tracks: TrackMap;
  pendingLocals: LocalCase[];
}

export const emptySnapshot: CaseSnapshot = {
  cases: [],
  pendingTasks: [],
  nextByMatter: {},
  preservationByMatter: {},
  details: {},
  tracks: {},
  pendingLocals: [],
};

export function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** Local registrations keep their latest change as seconds since 1970; the list reads ISO text. */
function isoFromSeconds(seconds: number | null | undefined): string | null {
  if (typeof seconds !== 'number' || !Number.isFinite(seconds)) return null;
  return new Date(seconds * 1000).toISOString();
}

export function caseListItem(matter: JsonRecord, local: LocalCase | undefined): CaseListItem | null {
  const id = text(matter.id);
  if (!id) return null;
  const role = text(matter.role);
  return {
    id,
    matterId: id,
    localId: local?.id ?? null,
    name: text(matter.title),
    caseType: text(matter.caseType),
    role,
    status: text(matter.status),
    updatedAt: text(matter.updatedAt),
    roleLabel: labelOf(roleListLabels, role),
    sourcePath: local?.sourcePath ?? null,
    fileCount: local ? local.fileCount : null,
    latestModified: local ? isoFromSeconds(local.latestModified) : null,
  };
}

/** Newest first by plain text comparison of the ISO times; equal times keep their order. */
function byUpdatedDesc(a: CaseListItem, b: CaseListItem): number {
  return a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0;
}

/** Tasks by `dueAt` ascending, undated ones after all dated ones; equal keys keep their order. */
export function inDueOrder(tasks: readonly JsonRecord[]): JsonRecord[] {
  return tasks
    .map((task, index) => ({ task, index, due: text(task.dueAt) }))
    .sort((a, b) => {
      if (a.due === b.due) return a.index - b.index;
      if (!a.due) return 1;
      if (!b.due) return -1;
      return a.due < b.due ? -1 : 1;
    })
    .map((entry) => entry.task);
}

export const preservationPrefix = '【保全】';

/** A pending manual deadline whose title starts with 【保全】, with its alert level, or null. */
export function preservationAlert(task: JsonRecord, today?: CalendarDate): PreservationAlert | null {
  if (task.kind !== 'deadline' || task.origin !== 'manual' || task.status !== 'pending') return null;
  if (!text(task.title).startsWith(preservationPrefix)) return null;
  const days = dayCount(task.dueAt, today);
  if (days === null) return null;
  const level: PreservationLevel | null = days < 0 ? 'overdue' : days <= 7 ? 'urgent' : days <= 30 ? 'warn' : null;
  return level ? { task, level, days } : null;
}

/** The most urgent alert of a set of tasks: the smallest day count; the first wins a tie. */
export function mostUrgentPreservation(tasks: readonly JsonRecord[], today?: CalendarDate): PreservationAlert | null {
  let best: PreservationAlert | null = null;
  for (const task of tasks) {
    const alert = preservationAlert(task, today);
    if (alert && (!best || alert.days < best.days)) best = alert;
  }
  return best;
}

export interface SnapshotParts {
  matters: readonly JsonRecord[];
  pendingTasks: readonly JsonRecord[];
  locals: readonly LocalCase[];
  details: Record<string, JsonRecord | null>;
  tracks: TrackMap;
}

/** Merges the parts of one load into the snapshot. */
export function buildSnapshot(parts: SnapshotParts, today?: CalendarDate): CaseSnapshot {
  const localByMatter = new Map<string, LocalCase>();
  const pendingLocals: LocalCase[] = [];
  for (const local of parts.locals) {
    if (local.cloudCaseId) {
      if (!localByMatter.has(local.cloudCaseId)) localByMatter.set(local.cloudCaseId, local);
    } else {
      pendingLocals.push(local);
    }
  }
  const cases = parts.matters
    .map((matter) => caseListItem(matter, localByMatter.get(text(matter.id))))
    .filter((item): item is CaseListItem => item !== null)
    .sort(byUpdatedDesc);

  const nextByMatter: Record<string, JsonRecord> = {};
  const tasksByMatter = new Map<string, JsonRecord[]>();
  for (const task of inDueOrder(parts.pendingTasks)) {
    const matterId = text(task.matterId);
    if (!matterId) continue;
    if (!nextByMatter[matterId]) nextByMatter[matterId] = task;
    const list = tasksByMatter.get(matterId) ?? [];
    list.push(task);
    tasksByMatter.set(matterId, list);
  }
  const preservationByMatter: Record<string, PreservationAlert> = {};
  for (const [matterId, tasks] of tasksByMatter) {
    const alert = mostUrgentPreservation(tasks, today);
    if (alert) preservationByMatter[matterId] = alert;
  }
  return {
    cases,
    pendingTasks: [...parts.pendingTasks],
    nextByMatter,
    preservationByMatter,
    details: parts.details,
    tracks: parts.tracks,
    pendingLocals,
  };
}

/** The proceeding with the highest `sequence` (the first one on a tie), or null. */
export function currentProceeding(detail: JsonRecord | null | undefined): JsonRecord | null {
  const proceedings = Array.isArray(detail?.proceedings) ? (detail.proceedings as JsonRecord[]) : [];
  let current: JsonRecord | null = null;
  for (const proceeding of proceedings) {
    const sequence = typeof proceeding.sequence === 'number' ? proceeding.sequence : -Infinity;
    const best = typeof current?.sequence === 'number' ? current.sequence : -Infinity;
    if (!current || sequence > best) current = proceeding;
  }
  return current;
}

export function matterOf(detail: JsonRecord | null | undefined): JsonRecord {
  const matter = detail?.matter;
  return typeof matter === 'object' && matter !== null ? (matter as JsonRecord) : {};
}

/**
 * The stage label: the current proceeding's stage, else the track's initial stage. "未建模" when
 * the track is null or there is no stage code; else the track stage's name, or the code itself.
 */
export function stageLabelOf(track: JsonRecord | null, proceeding: JsonRecord | null): { code: string; label: string } {
  const code = text(proceeding?.stage) || text(track?.initialStage);
  if (!track || !code) return { code, label: '未建模' };
  const stages = Array.isArray(track.stages) ? (track.stages as JsonRecord[]) : [];
  const stage = stages.find((s) => s.code === code);
  return { code, label: text(stage?.name) || code };
}
