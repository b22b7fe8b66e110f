export { hostBridge, invoke, isDesktop } from './bridge.ts';
export type { HostBridge } from './bridge.ts';
export { HostChannel } from './channel.ts';
export { HostResource } from './resource.ts';
export { httpFetch, setDebugConsole, REQUEST_CANCELLED } from './httpFetch.ts';
export type { HttpRequestInit } from './httpFetch.ts';
export { createJsonTransport, jsonTransport, DEFAULT_TIMEOUT_MS } from './jsonTransport.ts';
export { desktopServiceBaseUrl, serviceBaseUrl } from './baseUrl.ts';
export { isStaleResourceRejection, silenceStaleResourceRejections } from './staleResources.ts';
export { createAppApi, createAppRunStreams } from './appApi.ts';
export type { SessionAccessors } from './appApi.ts';
export {
  bindCloudCase,
  createLocalCases,
  deleteLocalCase,
  linkCaseFolder,
  listCaseFiles,
  listLocalCases,
  newLocalId,
  openCasePath,
  pickFolder,
  readCaseFile,
  saveCaseFile,
  scanCaseRoot,
} from './localCommands.ts';
export type * from './localRecords.ts';
