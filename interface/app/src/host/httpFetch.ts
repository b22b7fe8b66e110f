import { isDesktop } from './bridge.ts';
import { debugHttpEnabled, logExchange, logFailure, type DebugConsole } from './debugLog.ts';
import { desktopFetch, type HttpRequestInit } from './desktopFetch.ts';

export type { HttpRequestInit } from './desktopFetch.ts';
export { REQUEST_CANCELLED } from './desktopFetch.ts';

function browserFetch(url: string, init: HttpRequestInit): Promise<Response> {
  return fetch(url, init as RequestInit);
}

let debugConsole: DebugConsole = console;

/** Where the debug log writes; the developer console unless a test says otherwise. */
export function setDebugConsole(out: DebugConsole): void {
  debugConsole = out;
}

/**
 * One raw HTTP exchange: through the host's HTTP service in desktop mode, through the web view's
 * own fetch in browser mode. The body arrives chunk by chunk in both.
 */
export async function httpFetch(url: string, init: HttpRequestInit = {}): Promise<Response> {
  const exchange = isDesktop() ? desktopFetch : browserFetch;
  if (!debugHttpEnabled()) return exchange(url, init);

  const started = performance.now();
  const description = {
    method: (init.method ?? 'GET').toUpperCase(),
    url,
    elapsedMs: 0,
    hasBody: init.body !== undefined && init.body !== null,
    requestBody: init.body,
  };
  try {
    const response = await exchange(url, init);
    description.elapsedMs = performance.now() - started;
    // Written once the copy is read; the caller is not kept waiting for the log.
    void logExchange(debugConsole, description, response);
    return response;
  } catch (error) {
    description.elapsedMs = performance.now() - started;
    logFailure(debugConsole, description, error);
    throw error;
  }
}
