import { randomUuid } from './ids.ts';
import type { QueryRecord } from './encoding.ts';
import { pick, type Send } from './send.ts';
import { containerPageQuery, type JsonRecord, type Page, type PageQuery } from './types.ts';

type Version = number | string;

function withOptional(body: JsonRecord, optional: JsonRecord): JsonRecord {
  for (const [name, value] of Object.entries(optional)) if (value !== undefined) body[name] = value;
  return body;
}

/** Built-in and tenant templates of documents. */
export function templateOperations(send: Send) {
  return {
    documentTemplates: {
      list: <T = Page<JsonRecord>>(query?: PageQuery) =>
        send<T>('main.documentTemplates.list', {}, { query: { current: 1, pageSize: 100, ...query } }),
      forms: <T = JsonRecord[]>() => pick<T>(send('main.documentTemplates.forms'), 'entries'),
      get: <T = JsonRecord>(templateId: string, version?: Version) =>
        send<T>('main.documentTemplates.get', { templateId }, { query: { version } }),
      resolve: <T = JsonRecord>(choice: { form: string; stance: string; causeCode?: string; caseType?: string }) =>
        send<T>('main.documentTemplates.resolve', {}, {
          body: withOptional({ form: choice.form, stance: choice.stance }, { causeCode: choice.causeCode, caseType: choice.caseType }),
        }),
    },
    tenantTemplates: {
      list: <T = Page<JsonRecord>>(query?: PageQuery) =>
        send<T>('main.tenantTemplates.list', {}, { query: { current: 1, pageSize: 100, ...query } }),
      get: <T = JsonRecord>(templateId: string) => send<T>('main.tenantTemplates.get', { templateId }),
      create: <T = JsonRecord>(template: JsonRecord) => send<T>('main.tenantTemplates.create', {}, { body: template }),
      update: <T = JsonRecord>(templateId: string, changes: JsonRecord) =>
        send<T>('main.tenantTemplates.update', { templateId }, { body: changes }),
      activate: <T = JsonRecord>(templateId: string, version: Version) =>
        send<T>('main.tenantTemplates.activate', { templateId }, { body: { version } }),
      retire: <T = JsonRecord>(templateId: string, version: Version) =>
        send<T>('main.tenantTemplates.retire', { templateId }, { body: { version } }),
      remove: <T = unknown>(templateId: string) => send<T>('main.tenantTemplates.remove', { templateId }),
    },
  };
}

/** Documents with their versions, sections and drafting; contract reviews. */
export function documentOperations(send: Send) {
  return {
    documents: {
      list: <T = Page<JsonRecord>>(query: { containerType: string; containerId: string } & PageQuery) =>
        send<T>('main.documents.list', {}, { query: containerPageQuery(query) }),
      create: <T = JsonRecord>(document: JsonRecord) => send<T>('main.documents.create', {}, { body: document }),
      get: <T = { document: JsonRecord }>(documentId: string) => send<T>('main.documents.get', { documentId }),
      patch: <T = JsonRecord>(documentId: string, change: { title: string; version: Version }) =>
        send<T>('main.documents.patch', { documentId }, { body: { title: change.title, version: change.version } }),
      remove: <T = unknown>(documentId: string) => send<T>('main.documents.remove', { documentId }),
      versions: <T = JsonRecord[]>(documentId: string, query?: PageQuery) =>
        pick<T>(send('main.documents.versions', { documentId }, { query: { current: 1, pageSize: 50, ...query } }), 'records'),
      version: <T = JsonRecord>(documentId: string, version: Version) => send<T>('main.documents.version', { documentId, version }),
      restore: <T = JsonRecord>(documentId: string, version: Version, currentVersion: Version) =>
        send<T>('main.documents.restore', { documentId, version }, { body: { version: currentVersion } }),
      diff: <T = JsonRecord>(documentId: string, from: Version, to: Version) =>
        send<T>('main.documents.diff', { documentId, from, to }),
      markdown: <T = { markdown: string }>(documentId: string, options?: QueryRecord) =>
        send<T>('main.documents.markdown', { documentId }, { query: options ?? null }),
      patchSections: <T = JsonRecord>(documentId: string, change: { version: Version; sections: unknown; changeSummary?: string }) =>
        send<T>('main.documents.patchSections', { documentId }, {
          body: withOptional({ version: change.version, sections: change.sections }, { changeSummary: change.changeSummary }),
        }),
      /** `acknowledgeLoss` is sent only on the repeat after CONVERSION_LOSSY. */
      convert: <T = JsonRecord>(documentId: string, change: { version: Version; to: string; acknowledgeLoss?: boolean }) =>
        send<T>('main.documents.convert', { documentId }, {
          body: withOptional({ version: change.version, to: change.to }, { acknowledgeLoss: change.acknowledgeLoss ? true : undefined }),
        }),
      redraft: <T = JsonRecord>(documentId: string, change: { version: Version; instructions?: string }) =>
        send<T>('main.documents.redraft', { documentId }, {
          body: withOptional({ version: change.version }, { instructions: change.instructions }),
        }),
      revise: <T = JsonRecord>(documentId: string, sectionKey: string, change: { version: Version; instruction: string }) =>
        send<T>('main.documents.revise', { documentId, sectionKey }, { body: { version: change.version, instruction: change.instruction } }),
      changeStatus: <T = JsonRecord>(documentId: string, change: { version: Version; status: string; note?: string }) =>
        send<T>('main.documents.changeStatus', { documentId }, {
          body: withOptional({ version: change.version, status: change.status }, { note: change.note }),
        }),
    },
    contractReviews: {
      list: <T = Page<JsonRecord>>(query?: PageQuery) =>
        send<T>('main.contractReviews.list', {}, { query: { current: 1, pageSize: 100, ...query } }),
      /** A 404 answer means the caller falls back to its list entry. */
      get: <T = JsonRecord>(workspaceId: string) => send<T>('main.contractReviews.get', { workspaceId }),
      create: <T = JsonRecord>(review: { fileId: string; title: string; stance: string; presetKey: string; idempotencyKey?: string }) =>
        send<T>('main.contractReviews.create', {}, {
          body: {
            idempotencyKey: review.idempotencyKey ?? randomUuid(),
            fileId: review.fileId,
            title: review.title,
            stance: review.stance,
            presetKey: review.presetKey,
          },
        }),
      redraft: <T = JsonRecord>(workspaceId: string, options?: JsonRecord) =>
        send<T>('main.contractReviews.redraft', { workspaceId }, { body: options ?? {} }),
    },
  };
}
