import { pick, type Send } from './send.ts';
import type { ContainerRef, JsonRecord, Page, PageQuery } from './types.ts';

/** Parties, notes, records and tasks of a matter or a workspace. */
export function containerOperations(send: Send, container: ContainerRef) {
  const kind = container.type;
  const ownerParam = kind === 'matter' ? 'matterId' : 'workspaceId';
  const at = (extra: Record<string, string> = {}): Record<string, string> => ({ [ownerParam]: container.id, ...extra });
  return {
    parties: {
      list: <T = JsonRecord[]>() => pick<T>(send('main.container.parties.list', at(), undefined, kind), 'parties'),
      create: <T = JsonRecord>(party: JsonRecord) => send<T>('main.container.parties.create', at(), { body: party }, kind),
      update: <T = JsonRecord>(partyId: string, changes: JsonRecord) =>
        send<T>('main.container.parties.update', at({ partyId }), { body: changes }, kind),
      remove: <T = unknown>(partyId: string) => send<T>('main.container.parties.remove', at({ partyId }), undefined, kind),
      extract: <T = JsonRecord>(materialIds: string[]) =>
        send<T>('main.container.parties.extract', at(), { body: { materialIds } }, kind),
      reorder: <T = JsonRecord[]>(ids: string[]) =>
        pick<T>(send('main.container.parties.reorder', at(), { body: { ids } }, kind), 'parties'),
    },
    notes: {
      list: <T = Page<JsonRecord>>(query?: PageQuery) =>
        send<T>('main.container.notes.list', at(), { query: query ?? null }, kind),
      create: <T = JsonRecord>(note: JsonRecord) => send<T>('main.container.notes.create', at(), { body: note }, kind),
      update: <T = JsonRecord>(noteId: string, changes: JsonRecord) =>
        send<T>('main.container.notes.update', at({ noteId }), { body: changes }, kind),
      remove: <T = unknown>(noteId: string) => send<T>('main.container.notes.remove', at({ noteId }), undefined, kind),
    },
    records: {
      list: <T = Page<JsonRecord>>(query?: PageQuery) =>
        send<T>('main.container.records.list', at(), { query: query ?? null }, kind),
      summary: <T = JsonRecord>() => send<T>('main.container.records.summary', at(), undefined, kind),
      create: <T = JsonRecord>(record: JsonRecord) => send<T>('main.container.records.create', at(), { body: record }, kind),
      update: <T = JsonRecord>(recordId: string, changes: JsonRecord) =>
        send<T>('main.container.records.update', at({ recordId }), { body: changes }, kind),
      remove: <T = unknown>(recordId: string) => send<T>('main.container.records.remove', at({ recordId }), undefined, kind),
    },
    tasks: {
      create: <T = JsonRecord>(task: JsonRecord) => send<T>('main.container.tasks.create', at(), { body: task }, kind),
      /** A matter's hand-made task is changed under ".../manual"; a workspace task directly. */
      update: <T = JsonRecord>(taskId: string, changes: JsonRecord) =>
        send<T>('main.container.tasks.update', at({ taskId }), { body: changes }, kind),
      remove: <T = unknown>(taskId: string) => send<T>('main.container.tasks.remove', at({ taskId }), undefined, kind),
    },
  };
}

/** The execution ledger of a matter. */
export function executionOperations(send: Send, matterId: string) {
  const at = (extra: Record<string, string> = {}) => ({ matterId, ...extra });
  return {
    titles: {
      list: <T = JsonRecord[]>() => pick<T>(send('main.execution.titles.list', at()), 'titles'),
      create: <T = JsonRecord>(title: JsonRecord) => send<T>('main.execution.titles.create', at(), { body: title }),
      update: <T = JsonRecord>(titleId: string, changes: JsonRecord) =>
        send<T>('main.execution.titles.update', at({ titleId }), { body: changes }),
      remove: <T = unknown>(titleId: string) => send<T>('main.execution.titles.remove', at({ titleId })),
    },
    obligations: {
      list: <T = JsonRecord[]>() => pick<T>(send('main.execution.obligations.list', at()), 'obligations'),
      create: <T = JsonRecord>(obligation: JsonRecord) =>
        send<T>('main.execution.obligations.create', at(), { body: obligation }),
      update: <T = JsonRecord>(obligationId: string, changes: JsonRecord) =>
        send<T>('main.execution.obligations.update', at({ obligationId }), { body: changes }),
      remove: <T = unknown>(obligationId: string) => send<T>('main.execution.obligations.remove', at({ obligationId })),
      recalc: <T = JsonRecord>(obligationId: string) => send<T>('main.execution.obligations.recalc', at({ obligationId })),
    },
    repayments: {
      list: <T = JsonRecord[]>() => pick<T>(send('main.execution.repayments.list', at()), 'repayments'),
      create: <T = JsonRecord>(repayment: JsonRecord) =>
        send<T>('main.execution.repayments.create', at(), { body: repayment }),
      remove: <T = unknown>(repaymentId: string) => send<T>('main.execution.repayments.remove', at({ repaymentId })),
    },
    summary: <T = JsonRecord>(asOf?: string) => send<T>('main.execution.summary', at(), { query: { asOf } }),
  };
}
