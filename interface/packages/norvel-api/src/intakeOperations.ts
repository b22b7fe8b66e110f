import { randomUuid } from './ids.ts';
import type { Send } from './send.ts';
import type { JsonRecord, Page, PageQuery } from './types.ts';

/** Intake drafts of a matter: text, conversation or recording turned into reviewable candidates. */
export function intakeDraftOperations(send: Send) {
  return {
    list: <T = Page<JsonRecord>>(matterId: string, query?: PageQuery) =>
      send<T>('main.intakeDrafts.list', { matterId }, { query: query ?? null }),
    create: <T = JsonRecord>(matterId: string, source: JsonRecord) =>
      send<T>('main.intakeDrafts.create', { matterId }, { body: source }),
    get: <T = JsonRecord>(matterId: string, draftId: string) => send<T>('main.intakeDrafts.get', { matterId, draftId }),
    patch: <T = JsonRecord>(matterId: string, draftId: string, change: { version: number; candidates: unknown[] }) =>
      send<T>('main.intakeDrafts.patch', { matterId, draftId }, { body: { version: change.version, candidates: change.candidates } }),
    extract: <T = JsonRecord>(matterId: string, draftId: string, version: number) =>
      send<T>('main.intakeDrafts.extract', { matterId, draftId }, { body: { version } }),
    preview: <T = JsonRecord>(matterId: string, draftId: string) => send<T>('main.intakeDrafts.preview', { matterId, draftId }),
    confirm: <T = JsonRecord>(matterId: string, draftId: string, confirmation: { version: number; previewToken: string }) =>
      send<T>('main.intakeDrafts.confirm', { matterId, draftId }, {
        body: { version: confirmation.version, previewToken: confirmation.previewToken },
      }),
    discard: <T = JsonRecord>(matterId: string, draftId: string, version: number) =>
      send<T>('main.intakeDrafts.discard', { matterId, draftId }, { body: { version } }),
    fromChat: <T = JsonRecord>(matterId: string, source: { conversationId: string; selections: unknown; idempotencyKey?: string }) =>
      send<T>('main.intakeDrafts.fromChat', { matterId }, {
        body: {
          conversationId: source.conversationId,
          selections: source.selections,
          idempotencyKey: source.idempotencyKey ?? randomUuid(),
        },
      }),
  };
}

/** Recorded intake interviews, uploaded segment by segment. */
export function intakeRecordingOperations(send: Send) {
  return {
    list: <T = Page<JsonRecord>>(query?: PageQuery) => send<T>('main.intakeRecordings.list', {}, { query: query ?? null }),
    create: <T = JsonRecord>(matterId?: string | null) =>
      send<T>('main.intakeRecordings.create', {}, { body: { matterId: matterId ?? null } }),
    get: <T = JsonRecord>(recordingId: string) => send<T>('main.intakeRecordings.get', { recordingId }),
    discard: <T = unknown>(recordingId: string) => send<T>('main.intakeRecordings.discard', { recordingId }),
    addSegment: <T = JsonRecord>(recordingId: string, segment: { index: number; fileId: string; durationSeconds?: number }) => {
      const body: JsonRecord = { index: segment.index, fileId: segment.fileId };
      if (segment.durationSeconds !== undefined) body.durationSeconds = segment.durationSeconds;
      return send<T>('main.intakeRecordings.addSegment', { recordingId }, { body });
    },
    retrySegment: <T = JsonRecord>(recordingId: string, index: number) =>
      send<T>('main.intakeRecordings.retrySegment', { recordingId, index }),
    audioUrl: <T = JsonRecord>(recordingId: string, index: number) =>
      send<T>('main.intakeRecordings.audioUrl', { recordingId, index }),
    finish: <T = JsonRecord>(recordingId: string, segmentCount: number) =>
      send<T>('main.intakeRecordings.finish', { recordingId }, { body: { segmentCount } }),
    retry: <T = JsonRecord>(recordingId: string) => send<T>('main.intakeRecordings.retry', { recordingId }),
    reextract: <T = JsonRecord>(recordingId: string, body: JsonRecord) =>
      send<T>('main.intakeRecordings.reextract', { recordingId }, { body }),
    confirm: <T = JsonRecord>(recordingId: string, body: JsonRecord) =>
      send<T>('main.intakeRecordings.confirm', { recordingId }, { body }),
  };
}
