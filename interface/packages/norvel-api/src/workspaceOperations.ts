import { randomUuid } from './ids.ts';
import type { Send } from './send.ts';
import type { JsonRecord, Page, PageQuery } from './types.ts';

/** Work that is not (or not yet) a case: consultations, due diligence, contract reviews. */
export function workspaceOperations(send: Send) {
  return {
    list: <T = Page<JsonRecord>>(query?: PageQuery) =>
      send<T>('main.workspaces.list', {}, { query: { current: 1, pageSize: 100, ...query } }),
    get: <T = JsonRecord>(workspaceId: string) => send<T>('main.workspaces.get', { workspaceId }),
    create: <T = JsonRecord>(workspace: JsonRecord) => send<T>('main.workspaces.create', {}, { body: workspace }),
    update: <T = JsonRecord>(workspaceId: string, changes: JsonRecord) =>
      send<T>('main.workspaces.update', { workspaceId }, { body: changes }),
    archive: <T = JsonRecord>(workspaceId: string) => send<T>('main.workspaces.archive', { workspaceId }),
    remove: <T = unknown>(workspaceId: string) => send<T>('main.workspaces.remove', { workspaceId }),
    attach: <T = JsonRecord>(workspaceId: string, target: JsonRecord) =>
      send<T>('main.workspaces.attach', { workspaceId }, { body: target }),
    consultation: {
      state: <T = JsonRecord>(workspaceId: string) => send<T>('main.workspaces.consultation.state', { workspaceId }),
      addTurn: <T = JsonRecord>(workspaceId: string, turn: { speaker: string; text: string }) =>
        send<T>('main.workspaces.consultation.addTurn', { workspaceId }, { body: { speaker: turn.speaker, text: turn.text } }),
      finish: <T = JsonRecord>(workspaceId: string, options?: { instructions?: string; idempotencyKey?: string }) => {
        const body: JsonRecord = { idempotencyKey: options?.idempotencyKey ?? randomUuid() };
        if (options?.instructions !== undefined) body.instructions = options.instructions;
        return send<T>('main.workspaces.consultation.finish', { workspaceId }, { body });
      },
    },
    diligence: {
      init: <T = JsonRecord>(workspaceId: string) => send<T>('main.workspaces.diligence.init', { workspaceId }),
      list: <T = JsonRecord>(workspaceId: string) => send<T>('main.workspaces.diligence.list', { workspaceId }),
      update: <T = JsonRecord>(workspaceId: string, itemId: string, changes: JsonRecord) =>
        send<T>('main.workspaces.diligence.update', { workspaceId, itemId }, { body: changes }),
      match: <T = JsonRecord>(workspaceId: string) => send<T>('main.workspaces.diligence.match', { workspaceId }),
      interviewOutline: <T = JsonRecord>(workspaceId: string, idempotencyKey?: string) =>
        send<T>('main.workspaces.diligence.interviewOutline', { workspaceId }, { body: { idempotencyKey: idempotencyKey ?? randomUuid() } }),
      supplementRequest: <T = JsonRecord>(workspaceId: string, idempotencyKey?: string) =>
        send<T>('main.workspaces.diligence.supplementRequest', { workspaceId }, { body: { idempotencyKey: idempotencyKey ?? randomUuid() } }),
    },
  };
}
