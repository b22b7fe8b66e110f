import { createApi, createRunStreams, type Api, type RunStreams } from '@tavio/norvel-api';
import { serviceBaseUrl } from './baseUrl.ts';
import { httpFetch } from './httpFetch.ts';
import { jsonTransport } from './jsonTransport.ts';
import { silenceStaleResourceRejections } from './staleResources.ts';

export interface SessionAccessors {
  getToken: () => string | null;
  getTenantId: () => string | null;
  /** Clears the session when an authenticated request is answered 401. */
  onUnauthorized?: () => void;
}

/** The one service client of the application, over the host-aware transport and base URL. */
export function createAppApi(session: SessionAccessors): Api {
  silenceStaleResourceRejections();
  const options: Parameters<typeof createApi>[0] = {
    baseUrl: serviceBaseUrl(),
    getToken: session.getToken,
    getTenantId: session.getTenantId,
    transport: jsonTransport,
  };
  if (session.onUnauthorized) options.onUnauthorized = session.onUnauthorized;
  return createApi(options);
}

/** The run event stream readers over the host-aware exchange (no time limit: a stream lasts as long as its run). */
export function createAppRunStreams(api: Api): RunStreams {
  return createRunStreams(api, (url, init) => httpFetch(url, init));
}
