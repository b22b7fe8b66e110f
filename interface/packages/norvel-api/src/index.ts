export { ApiClient } from './client.ts';
export type { ApiClientOptions, CallOptions, HttpMethod, ServiceName, Transport, TransportRequest, TransportResponse } from './client.ts';
export {
  ApiError,
  errorFromResponse,
  errorText,
  isApiError,
  networkError,
  noTenantError,
  statusMessage,
  timeoutError,
  validationFieldLabels,
} from './errors.ts';
export type { ApiErrorInit } from './errors.ts';
export { buildQuery, encodeComponent, encodePath } from './encoding.ts';
export type { QueryRecord, QueryValue } from './encoding.ts';
export { createApi } from './api.ts';
export type { Api } from './api.ts';
export { randomUuid } from './ids.ts';
export { operationTable } from './operationTable.ts';
export type { OperationName } from './operationTable.ts';
export type { ContainerKind, OperationDefinition } from './operationDefinition.ts';
export type { ContainerRef, JsonRecord, Page, PageQuery } from './types.ts';
export type { LoginAnswer, TenantSummary } from './iamOperations.ts';
export type { UploadCredential, ContainerTarget } from './fileOperations.ts';
export type { CaseType, RecordEventInput } from './mainMatterOperations.ts';
export { parseEventStream, EventStreamDecoder } from './eventStream.ts';
export type { SseEvent } from './eventStream.ts';
export {
  ANSWER_VALIDATIONS,
  CONVERSATION_STAGES,
  RUN_STATUSES,
  decodeConversationEvent,
  decodeDocumentEvent,
  isActiveRunStatus,
  readEnvelope,
  stageLabel,
} from './runEvents.ts';
export type { AnswerRecord, AnswerValidation, ConversationRunEvent, ConversationStage, DocumentRunEvent, RunStatus } from './runEvents.ts';
export { applyDraftEvent, applyRunEvent, initialDraftStreamState, initialRunStreamState } from './runState.ts';
export type { DraftStreamState, RunStreamState } from './runState.ts';
export { describeAnswerFailure } from './answerFailure.ts';
export { createRunStreams } from './runStreams.ts';
export type { ConversationReadOptions, DocumentReadOptions, RunStreams, StreamFetch, StreamResponse } from './runStreams.ts';
export {
  DOCUMENT_POLL_INTERVAL_MS,
  DOCUMENT_POLL_LIMIT_MS,
  RUN_POLL_FAILURE_LIMIT,
  RUN_POLL_INTERVAL_MS,
  RUN_STATUS_LOST_TEXT,
  abortableSleep,
  confirmConversationRun,
  isDraftingActive,
  pollUntil,
} from './runPolling.ts';
export type { ConfirmRunOptions, PollOutcome, PollUntilOptions, RunConfirmation, Sleep } from './runPolling.ts';
