import { ApiError, type Transport, type TransportResponse } from '@tavio/norvel-api';
import { httpFetch, type HttpRequestInit } from './httpFetch.ts';
import { serviceTimedOut, serviceUnreachable } from './serviceErrors.ts';

export const DEFAULT_TIMEOUT_MS = 60_000;

type Fetcher = (url: string, init: HttpRequestInit) => Promise<Response>;

function readData(text: string): unknown {
  if (text === '') return null;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

/** The transport of the service client, over any raw exchange (httpFetch by default). */
export function createJsonTransport(fetcher: Fetcher = httpFetch): Transport {
  return async (request) => {
    // Serialised before the exchange starts: a value that cannot be written is a caller's fault, not the network's.
    const body = request.body === undefined ? undefined : JSON.stringify(request.body);
    const controller = new AbortController();
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      controller.abort();
    }, request.timeoutMs ?? DEFAULT_TIMEOUT_MS);
    try {
      const init: HttpRequestInit = { method: request.method, headers: request.headers, signal: controller.signal };
      if (body !== undefined) init.body = body;
      const response = await fetcher(request.url, init);
      const text = await response.text();
      const answer: TransportResponse = { status: response.status, data: readData(text) };
      return answer;
    } catch (error) {
      if (error instanceof ApiError) throw error;
      throw timedOut ? serviceTimedOut(request.url) : serviceUnreachable(request.url);
    } finally {
      clearTimeout(timer);
    }
  };
}

export const jsonTransport: Transport = createJsonTransport();
