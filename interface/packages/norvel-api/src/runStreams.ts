import type { Api } from './api.ts';
import { ApiError } from './errors.ts';
import { EventStreamDecoder, type SseEvent } from './eventStream.ts';
import { decodeConversationEvent, decodeDocumentEvent, type ConversationRunEvent, type DocumentRunEvent } from './runEvents.ts';

/** The part of an HTTP response the readers use (a standard Response fits). */
export interface StreamResponse {
  status: number;
  body: ReadableStream<Uint8Array> | null;
}

/** The raw exchange the readers go through (httpFetch of the app); streams carry no time limit. */
export type StreamFetch = (
  url: string,
  init: { method: 'GET'; headers: Record<string, string>; signal?: AbortSignal },
) => Promise<StreamResponse>;

interface StreamTexts {
  refused: (status: number) => string;
  noBody: string;
}

const CONVERSATION_TEXTS: StreamTexts = {
  refused: (status) => `SSE 连接失败（${status}）`,
  noBody: 'SSE 响应没有可读流',
};

const DOCUMENT_TEXTS: StreamTexts = {
  refused: (status) => `起草事件流连接失败（${status}）`,
  noBody: '起草事件流没有可读内容',
};

interface ReadOutcome {
  finished: boolean;
  lastSeq: string | null;
}

/**
 * Reads one event stream until "run.finished" (then the body is released at once), the end of the
 * body, or a failure. Events after "run.finished" are not delivered.
 */
async function readRunStream<E extends { type: string; seq: string }>(
  fetchStream: StreamFetch,
  url: string,
  headers: Record<string, string>,
  signal: AbortSignal | undefined,
  texts: StreamTexts,
  decode: (event: SseEvent) => E | null,
  onEvent: (event: E) => void,
): Promise<ReadOutcome> {
  const init: Parameters<StreamFetch>[1] = { method: 'GET', headers };
  if (signal) init.signal = signal;
  const response = await fetchStream(url, init);
  if (response.status < 200 || response.status > 299) {
    void response.body?.cancel().catch(() => {});
    throw new ApiError({ status: response.status, code: `HTTP_${response.status}`, message: texts.refused(response.status) });
  }
  if (!response.body) throw new ApiError({ status: response.status, code: 'NO_STREAM', message: texts.noBody });

  const reader = response.body.getReader();
  const textDecoder = new TextDecoder('utf-8');
  const framing = new EventStreamDecoder();
  let lastSeq: string | null = null;
  let ended = false;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) {
        ended = true;
        return { finished: false, lastSeq };
      }
      for (const framed of framing.push(textDecoder.decode(value, { stream: true }))) {
        const event = decode(framed);
        if (!event) continue;
        if (event.seq !== '') lastSeq = event.seq;
        onEvent(event);
        if (event.type === 'run.finished') return { finished: true, lastSeq };
      }
    }
  } finally {
    // Whatever ended the read early, the rest of the body is released (on the host too).
    if (!ended) void reader.cancel().catch(() => {});
  }
}

export interface ConversationReadOptions {
  conversationId: string;
  runId: string;
  signal?: AbortSignal;
  afterSeq?: string | null;
  onEvent: (event: ConversationRunEvent) => void;
}

export interface DocumentReadOptions {
  documentId: string;
  runId: string;
  signal?: AbortSignal;
  onEvent: (event: DocumentRunEvent) => void;
}

/** The stream readers of conversation and document runs over the client's URL and header builders. */
export function createRunStreams(api: Pick<Api, 'ai'>, fetchStream: StreamFetch) {
  async function readConversationRunEvents(options: ConversationReadOptions): Promise<ReadOutcome> {
    const { conversations } = api.ai;
    const url = conversations.eventsUrl(options.conversationId, options.runId, options.afterSeq ?? null);
    return readRunStream(fetchStream, url, conversations.eventsHeaders(), options.signal, CONVERSATION_TEXTS, decodeConversationEvent, options.onEvent);
  }

  /**
   * Follows a conversation run with at most one reconnection, resuming after the last position
   * delivered, so nothing already shown is delivered twice.
   */
  async function followConversationRun(options: Omit<ConversationReadOptions, 'afterSeq'>): Promise<boolean> {
    let position: string | null = null;
    const onEvent = (event: ConversationRunEvent) => {
      if (event.seq !== '') position = event.seq;
      options.onEvent(event);
    };
    try {
      const first = await readConversationRunEvents({ ...options, onEvent });
      if (first.finished) return true;
    } catch (error) {
      if (options.signal?.aborted) throw error;
    }
    if (options.signal?.aborted) return false;
    const second = await readConversationRunEvents({ ...options, onEvent, afterSeq: position });
    return second.finished;
  }

  async function readDocumentRunEvents(options: DocumentReadOptions): Promise<boolean> {
    const { documents } = api.ai;
    const url = documents.eventsUrl(options.documentId, options.runId);
    const outcome = await readRunStream(fetchStream, url, documents.eventsHeaders(), options.signal, DOCUMENT_TEXTS, decodeDocumentEvent, options.onEvent);
    return outcome.finished;
  }

  return { readConversationRunEvents, followConversationRun, readDocumentRunEvents };
}

export type RunStreams = ReturnType<typeof createRunStreams>;
