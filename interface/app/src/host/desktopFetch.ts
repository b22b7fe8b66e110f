import { invoke } from './bridge.ts';

export interface HttpRequestInit {
  method?: string;
  headers?: HeadersInit;
  body?: BodyInit | null;
  signal?: AbortSignal | null;
}

export const REQUEST_CANCELLED = 'Request cancelled';

export function cancelledError(): Error {
  const error = new Error(REQUEST_CANCELLED);
  error.name = 'AbortError';
  return error;
}

interface FetchSendAnswer {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
  rid: number;
}

const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);

function readSendAnswer(value: unknown): FetchSendAnswer {
  const answer = (typeof value === 'object' && value !== null ? value : {}) as Partial<FetchSendAnswer>;
  if (typeof answer.status !== 'number' || typeof answer.rid !== 'number') {
    throw new Error('桌面端返回的 HTTP 应答格式不对');
  }
  return {
    status: answer.status,
    statusText: typeof answer.statusText === 'string' ? answer.statusText : '',
    url: typeof answer.url === 'string' ? answer.url : '',
    headers: Array.isArray(answer.headers) ? answer.headers : [],
    rid: answer.rid,
  };
}

function chunkBytes(value: unknown): Uint8Array {
  if (value instanceof Uint8Array) return value;
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
  throw new Error('桌面端返回的响应数据格式不对');
}

/** Tells the host to drop a request or body; a resource already gone is not worth a word. */
function cancelOnHost(command: string, rid: number): void {
  invoke(command, { rid }).catch(() => {});
}

/** Caller's headers first; the built request adds only what the caller did not give (e.g. the multipart boundary). */
function mergedHeaderPairs(callerHeaders: HeadersInit | undefined, built: Headers): [string, string][] {
  const pairs: [string, string][] = [];
  const given = new Set<string>();
  new Headers(callerHeaders).forEach((value, name) => {
    pairs.push([name, value]);
    given.add(name.toLowerCase());
  });
  built.forEach((value, name) => {
    if (!given.has(name.toLowerCase())) pairs.push([name, value]);
  });
  return pairs;
}

/** The body of a host response as a pull stream: each pull reads one chunk; a final flag byte 1 ends it. */
function hostBodyStream(bodyRid: number, signal: AbortSignal | null | undefined): ReadableStream<Uint8Array> {
  let finished = false;
  let onAbort: (() => void) | undefined;
  const finish = () => {
    finished = true;
    if (onAbort) signal?.removeEventListener('abort', onAbort);
  };
  return new ReadableStream<Uint8Array>(
    {
      start(controller) {
        if (!signal) return;
        onAbort = () => {
          if (finished) return;
          finish();
          controller.error(cancelledError());
          cancelOnHost('plugin:http|fetch_cancel_body', bodyRid);
        };
        if (signal.aborted) onAbort();
        else signal.addEventListener('abort', onAbort, { once: true });
      },
      async pull(controller) {
        if (finished) return;
        let bytes: Uint8Array;
        try {
          bytes = chunkBytes(await invoke('plugin:http|fetch_read_body', { rid: bodyRid }));
          if (bytes.length === 0) throw new Error('桌面端返回的响应数据缺少结束标记');
        } catch (error) {
          if (finished) return;
          finish();
          controller.error(error);
          cancelOnHost('plugin:http|fetch_cancel_body', bodyRid);
          return;
        }
        if (finished) return;
        if (bytes[bytes.length - 1] === 1) {
          finish();
          controller.close();
        } else {
          controller.enqueue(bytes.slice(0, bytes.length - 1));
        }
      },
      cancel() {
        if (finished) return;
        finish();
        cancelOnHost('plugin:http|fetch_cancel_body', bodyRid);
      },
    },
    { highWaterMark: 0 },
  );
}

/** Gives a constructed response the host's final URL (and a status outside 200–599), on copies too. */
function describeResponse(response: Response, url: string, status: number): Response {
  Object.defineProperty(response, 'url', { value: url });
  if (response.status !== status) {
    Object.defineProperty(response, 'status', { value: status });
    Object.defineProperty(response, 'ok', { value: status >= 200 && status <= 299 });
  }
  const clone = response.clone.bind(response);
  Object.defineProperty(response, 'clone', { value: () => describeResponse(clone(), url, status) });
  return response;
}

function safeHeaders(pairs: [string, string][]): Headers {
  const headers = new Headers();
  for (const pair of pairs) {
    if (!Array.isArray(pair) || typeof pair[0] !== 'string' || typeof pair[1] !== 'string') continue;
    try {
      headers.append(pair[0], pair[1]);
    } catch {
      // A header the page cannot represent is left out rather than failing the whole answer.
    }
  }
  return headers;
}

/** One HTTP exchange through the host's HTTP service. */
export async function desktopFetch(url: string, init: HttpRequestInit = {}): Promise<Response> {
  const signal = init.signal ?? undefined;
  if (signal?.aborted) throw cancelledError();

  const method = (init.method ?? 'GET').toUpperCase();
  const built = new Request(url, { method, headers: init.headers, body: init.body ?? null });
  const bodyBytes = new Uint8Array(await built.arrayBuffer());
  const headers = mergedHeaderPairs(init.headers, built.headers);

  if (signal?.aborted) throw cancelledError();
  const requestRid = await invoke<number>('plugin:http|fetch', {
    clientConfig: { method, url, headers, data: bodyBytes.length > 0 ? bodyBytes : null },
  });
  if (signal?.aborted) {
    cancelOnHost('plugin:http|fetch_cancel', requestRid);
    throw cancelledError();
  }

  let abortedWhileSending: (() => void) | undefined;
  const aborted = new Promise<never>((_resolve, reject) => {
    abortedWhileSending = () => {
      cancelOnHost('plugin:http|fetch_cancel', requestRid);
      reject(cancelledError());
    };
    signal?.addEventListener('abort', abortedWhileSending, { once: true });
  });
  aborted.catch(() => {});
  const sending = invoke('plugin:http|fetch_send', { rid: requestRid });
  let answer: FetchSendAnswer;
  try {
    answer = readSendAnswer(await Promise.race([sending, aborted]));
  } catch (error) {
    // An answer that still arrives after the abort leaves a body on the host: release it.
    if (signal?.aborted) {
      sending.then((late) => cancelOnHost('plugin:http|fetch_cancel_body', readSendAnswer(late).rid)).catch(() => {});
    }
    throw error;
  } finally {
    if (abortedWhileSending) signal?.removeEventListener('abort', abortedWhileSending);
  }

  const responseHeaders = safeHeaders(answer.headers);
  const noBody = NULL_BODY_STATUSES.has(answer.status);
  if (noBody) cancelOnHost('plugin:http|fetch_cancel_body', answer.rid);
  const body = noBody ? null : hostBodyStream(answer.rid, signal);
  const constructible = answer.status >= 200 && answer.status <= 599 ? answer.status : 200;
  const response = new Response(body, { status: constructible, statusText: answer.statusText, headers: responseHeaders });
  return describeResponse(response, answer.url || url, answer.status);
}
