import { randomUuid } from './ids.ts';
import { pick, type Send } from './send.ts';
import type { JsonRecord, Page, PageQuery } from './types.ts';

export type CaseType = 'civil' | 'criminal' | 'administrative';

/** Reference data: not tenant-scoped. */
export function referenceOperations(send: Send) {
  return {
    caseCause: <T = JsonRecord>(caseType: CaseType, code: string) => send<T>('main.caseCause', { caseType, code }),
    caseCauses: <T = JsonRecord[]>(caseType: CaseType, keyword?: string) =>
      pick<T>(send('main.caseCauses', { caseType }, { query: { keyword } }), 'entries'),
    caseCauseChildren: <T = JsonRecord[]>(caseType: CaseType, code: string) =>
      pick<T>(send('main.caseCauseChildren', { caseType, code }), 'entries'),
    listTracks: <T = JsonRecord[]>() => pick<T>(send('main.listTracks'), 'entries'),
    tracks: <T = JsonRecord[]>() => pick<T>(send('main.tracks'), 'entries'),
    /** A 404 answer means no track is modelled for that case type and role. */
    track: <T = JsonRecord>(caseType: string, role: string) => send<T>('main.track', { caseType, role }),
  };
}

export interface RecordEventInput {
  type: string;
  occurredAt: string;
  payload?: JsonRecord;
  /** A fresh UUID per user action; made here when the caller gives none. */
  requestId?: string;
}

/** Matters and the work inside them. */
export function matterOperations(send: Send) {
  return {
    listMatters: <T = Page<JsonRecord>>(query?: PageQuery) => send<T>('main.listMatters', {}, { query: query ?? null }),
    createMatter: <T = JsonRecord>(matter: JsonRecord) => pick<T>(send('main.createMatter', {}, { body: matter }), 'matter'),
    getMatter: <T = JsonRecord>(matterId: string) => send<T>('main.getMatter', { matterId }),
    updateMatter: <T = JsonRecord>(matterId: string, changes: JsonRecord) =>
      send<T>('main.updateMatter', { matterId }, { body: changes }),
    deleteMatter: <T = unknown>(matterId: string) => send<T>('main.deleteMatter', { matterId }),
    batchDeleteMatters: <T = unknown>(ids: string[]) => send<T>('main.batchDeleteMatters', {}, { body: { ids } }),
    getPlan: <T = JsonRecord>(matterId: string) => send<T>('main.getPlan', { matterId }),
    reconcile: <T = unknown>(matterId: string) => send<T>('main.reconcile', { matterId }),
    extractCaseMeta: <T = JsonRecord>(description: JsonRecord) => send<T>('main.extractCaseMeta', {}, { body: description }),
    search: <T = JsonRecord>(q: string, limit = 5) => send<T>('main.search', {}, { query: { q, limit } }),
    listEvents: <T = Page<JsonRecord>>(matterId: string, query?: PageQuery) =>
      send<T>('main.listEvents', { matterId }, { query: query ?? null }),
    recordEvent: <T = JsonRecord>(matterId: string, event: RecordEventInput) => {
      const body: JsonRecord = { type: event.type, occurredAt: event.occurredAt };
      if (event.payload !== undefined) body.payload = event.payload;
      body.requestId = event.requestId ?? randomUuid();
      return send<T>('main.recordEvent', { matterId }, { body });
    },
    revokeEvent: <T = unknown>(matterId: string, eventId: string) => send<T>('main.revokeEvent', { matterId, eventId }),
    listMatterTasks: <T = Page<JsonRecord>>(matterId: string, query?: PageQuery) =>
      send<T>('main.listMatterTasks', { matterId }, { query: query ?? null }),
    patchTask: <T = JsonRecord>(matterId: string, taskId: string, status: string) =>
      send<T>('main.patchTask', { matterId, taskId }, { body: { status } }),
    explainTask: <T = JsonRecord>(matterId: string, taskId: string) => send<T>('main.explainTask', { matterId, taskId }),
    listReminders: <T = Page<JsonRecord>>(matterId: string, query?: PageQuery) =>
      send<T>('main.listReminders', { matterId }, { query: query ?? null }),
    /** `from`, `to` and `status` travel only when set. */
    listTasks: <T = Page<JsonRecord>>(query?: PageQuery) => send<T>('main.listTasks', {}, { query: query ?? null }),
    listWorkspaceTasks: <T = JsonRecord[]>(workspaceId: string) =>
      pick<T>(send('main.listWorkspaceTasks', { workspaceId }), 'tasks'),
    listAllRecords: <T = Page<JsonRecord>>(pageSize: number, current = 1) =>
      send<T>('main.listAllRecords', {}, { query: { current, pageSize } }),
    matterOverview: <T = JsonRecord>(matterId: string) => send<T>('main.matterOverview', { matterId }),
    regenerateMatterOverview: <T = { overview: unknown; queued: boolean }>(matterId: string, options?: { force?: boolean }) =>
      send<T>('main.regenerateMatterOverview', { matterId }, { body: options?.force ? { force: true } : {} }),
    overview: {
      patch: <T = JsonRecord>(matterId: string, changes: JsonRecord) =>
        send<T>('main.overview.patch', { matterId }, { body: changes }),
      versions: <T = JsonRecord[]>(matterId: string) => pick<T>(send('main.overview.versions', { matterId }), 'versions'),
      restore: <T = JsonRecord>(matterId: string, version: number | string) =>
        send<T>('main.overview.restore', { matterId, version }),
      markdown: <T = { markdown: string }>(matterId: string) => send<T>('main.overview.markdown', { matterId }),
      conclusions: {
        list: <T = JsonRecord[]>(matterId: string) =>
          pick<T>(send('main.overview.conclusions.list', { matterId }), 'conclusions'),
        get: <T = JsonRecord>(matterId: string, conclusionId: string) =>
          send<T>('main.overview.conclusions.get', { matterId, conclusionId }),
        adopt: <T = JsonRecord>(matterId: string, conclusion: JsonRecord) =>
          send<T>('main.overview.conclusions.adopt', { matterId }, { body: conclusion }),
        remove: <T = unknown>(matterId: string, conclusionId: string) =>
          send<T>('main.overview.conclusions.remove', { matterId, conclusionId }),
      },
    },
  };
}

/** Matter insights and account-wide reports. */
export function insightOperations(send: Send) {
  return {
    accessCheck: <T = string[]>(matterIds: string[]) =>
      pick<T>(send('main.insights.accessCheck', {}, { body: { matterIds } }), 'allowedMatterIds'),
    timeline: <T = { entries: JsonRecord[] }>(matterId: string) => send<T>('main.insights.timeline', { matterId }),
    relations: <T = JsonRecord>(matterId: string) => send<T>('main.insights.relations', { matterId }),
    aiSnapshot: <T = JsonRecord>(matterId: string) => send<T>('main.insights.aiSnapshot', { matterId }),
    dailyReport: <T = JsonRecord>(date?: string) => send<T>('main.insights.dailyReport', {}, { query: { date } }),
    overview: <T = JsonRecord>(range: { from: string; to: string }) =>
      send<T>('main.insights.overview', {}, { query: { from: range.from, to: range.to } }),
  };
}
