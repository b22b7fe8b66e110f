import type { ApiClient } from './client.ts';
import { randomUuid } from './ids.ts';
import { operationUrl, type Send } from './send.ts';
import type { JsonRecord, Page, PageQuery } from './types.ts';

/** Headers of an event-stream request: the stream type and the session's authorisation. */
function streamHeaders(client: ApiClient): Record<string, string> {
  return { Accept: 'text/event-stream', ...client.authHeaders() };
}

/** AI work: conversations with their runs, document runs, practice helpers, speech. */
export function aiOperations(send: Send, client: ApiClient) {
  return {
    conversations: {
      list: <T = Page<JsonRecord>>(query?: PageQuery) => send<T>('ai.conversations.list', {}, { query: query ?? null }),
      create: <T = JsonRecord>(options?: JsonRecord) => send<T>('ai.conversations.create', {}, { body: options ?? {} }),
      get: <T = JsonRecord>(conversationId: string) => send<T>('ai.conversations.get', { conversationId }),
      patch: <T = JsonRecord>(conversationId: string, changes: JsonRecord) =>
        send<T>('ai.conversations.patch', { conversationId }, { body: changes }),
      delete: <T = unknown>(conversationId: string) => send<T>('ai.conversations.delete', { conversationId }),
      batchDelete: <T = unknown>(ids: string[]) => send<T>('ai.conversations.batchDelete', {}, { body: { ids } }),
      messages: <T = Page<JsonRecord>>(conversationId: string, query?: PageQuery) =>
        send<T>('ai.conversations.messages', { conversationId }, { query: { pageSize: 100, ...query } }),
      message: <T = JsonRecord>(conversationId: string, messageId: string) =>
        send<T>('ai.conversations.message', { conversationId, messageId }),
      send: <T = JsonRecord>(conversationId: string, message: JsonRecord) =>
        send<T>('ai.conversations.send', { conversationId }, {
          body: { ...message, idempotencyKey: typeof message.idempotencyKey === 'string' ? message.idempotencyKey : randomUuid() },
        }),
      getRun: <T = JsonRecord>(conversationId: string, runId: string) => send<T>('ai.conversations.getRun', { conversationId, runId }),
      stopRun: <T = JsonRecord>(conversationId: string, runId: string) => send<T>('ai.conversations.stopRun', { conversationId, runId }),
      retryRun: <T = JsonRecord>(conversationId: string, runId: string, retry: { expectedContextVersion: unknown; idempotencyKey?: string }) =>
        send<T>('ai.conversations.retryRun', { conversationId, runId }, {
          body: { idempotencyKey: retry.idempotencyKey ?? randomUuid(), expectedContextVersion: retry.expectedContextVersion },
        }),
      sourceExcerpts: <T = JsonRecord>(conversationId: string, selections: unknown) =>
        send<T>('ai.conversations.sourceExcerpts', { conversationId }, { body: { selections } }),
      /** The run's event stream URL; `afterSeq` resumes after that position. */
      eventsUrl: (conversationId: string, runId: string, afterSeq?: string | null) =>
        operationUrl(client, 'ai.conversations.eventsUrl', { conversationId, runId }, { afterSeq: afterSeq || null }),
      eventsHeaders: () => streamHeaders(client),
    },
    documents: {
      eventsUrl: (documentId: string, runId: string, afterSeq?: string | null) =>
        operationUrl(client, 'ai.documents.eventsUrl', { documentId, runId }, { afterSeq: afterSeq || null }),
      eventsHeaders: () => streamHeaders(client),
      startRun: <T = JsonRecord>(documentId: string, body?: JsonRecord) =>
        send<T>('ai.documents.startRun', { documentId }, { body: body ?? {} }),
      getRun: <T = JsonRecord>(documentId: string, runId: string) => send<T>('ai.documents.getRun', { documentId, runId }),
      stopRun: <T = JsonRecord>(documentId: string, runId: string) => send<T>('ai.documents.stopRun', { documentId, runId }),
      retryRun: <T = JsonRecord>(documentId: string, runId: string, body?: JsonRecord) =>
        send<T>('ai.documents.retryRun', { documentId, runId }, { body: body ?? {} }),
    },
    materialIndex: <T = JsonRecord>(materialId: string) => send<T>('ai.materialIndex', { materialId }),
    practiceExtract: <T = JsonRecord>(input: { sourceText: string; eventCatalog: unknown; ruleVersion: unknown }) =>
      send<T>('ai.practiceExtract', {}, { body: { sourceText: input.sourceText, eventCatalog: input.eventCatalog, ruleVersion: input.ruleVersion } }),
    practiceExplain: <T = JsonRecord>(body: JsonRecord) => send<T>('ai.practiceExplain', {}, { body }),
    speechCapabilities: <T = { enabled: boolean }>() => send<T>('ai.speechCapabilities'),
  };
}

/** The statute and case knowledge base. */
export function knowledgeOperations(send: Send) {
  return {
    search: <T = JsonRecord>(query: string, limit = 20) =>
      send<T>('knowledge.search', {}, { body: { query, limit, mode: 'hybrid' } }),
    neighbors: <T = JsonRecord>(releaseId: string, chunkId: string) => send<T>('knowledge.neighbors', { releaseId, chunkId }),
    activeRelease: <T = JsonRecord>() => send<T>('knowledge.activeRelease'),
  };
}
