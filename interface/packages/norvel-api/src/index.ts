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
export type { ContainerKind, OperationSpec } from './operationSpec.ts';
export type { ContainerRef, JsonRecord, Page, PageQuery } from './types.ts';
export type { LoginAnswer, TenantSummary } from './iamOperations.ts';
export type { UploadCredential, ContainerTarget } from './fileOperations.ts';
export type { CaseType, RecordEventInput } from './mainMatterOperations.ts';
