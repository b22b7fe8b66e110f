import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createApi } from './api.ts';
import type { ConversationRunEvent, DocumentRunEvent } from './runEvents.ts';
import { createRunStreams, type StreamFetch, type StreamResponse } from './runStreams.ts';
import { recordingTransport } from './testTransport.ts';

function envelope(type: string, seq: string, payload: unknown): string {
  return `data: ${JSON.stringify({ type, seq, payload })}\r\n\r\n`;
}

/** A conversation run as the service streams it, with CRLF line ends and many multi-byte characters. */
function conversationStream(deltas: number): string {
  let text = ': 开始\r\n\r\n' + envelope('run.started', '1', {}) + envelope('stage.updated', '2', { stage: 'retrieval' });
  for (let i = 0; i < deltas; i++) text += envelope('content.delta', String(3 + i), { channel: 'text', text: `第${i}段：依据《劳动合同法》第四十七条😀。` });
  text += envelope('run.finished', String(3 + deltas), { status: 'completed', errorCode: null });
  return text + envelope('content.delta', 'after', { channel: 'text', text: '不应送达' });
}

function bytesOf(text: string): Uint8Array {
  return new TextEncoder().encode(text);
}

/** Split points: inside every few multi-byte characters, between CR and LF, and at random places. */
function awkwardSplits(bytes: Uint8Array, seed: number): Uint8Array[] {
  let state = seed;
  const random = () => ((state = (state * 1103515245 + 12345) % 2147483648) / 2147483648);
  const cuts = new Set<number>();
  for (let i = 1; i < bytes.length; i++) {
    const byte = bytes[i]!;
    const insideCharacter = (byte & 0xc0) === 0x80;
    const betweenCrLf = bytes[i - 1] === 13 && byte === 10;
    if ((insideCharacter && random() < 0.05) || betweenCrLf || random() < 0.01) cuts.add(i);
  }
  const chunks: Uint8Array[] = [];
  let start = 0;
  for (const cut of [...cuts].sort((a, b) => a - b)) {
    chunks.push(bytes.slice(start, cut));
    start = cut;
  }
  chunks.push(bytes.slice(start));
  return chunks;
}

function streamOf(chunks: Uint8Array[]): ReadableStream<Uint8Array> {
  let i = 0;
  return new ReadableStream<Uint8Array>({
    pull(controller) {
      const chunk = chunks[i++];
      if (chunk) controller.enqueue(chunk);
      else controller.close();
    },
  });
}

function makeStreams(fetchStream: StreamFetch) {
  const { transport } = recordingTransport();
  const api = createApi({ baseUrl: 'http://svc', getToken: () => 'tok', getTenantId: () => 'T', transport });
  return createRunStreams(api, fetchStream);
}

async function collect(fetchStream: StreamFetch) {
  const events: ConversationRunEvent[] = [];
  const outcome = await makeStreams(fetchStream).readConversationRunEvents({ conversationId: 'c', runId: 'r', onEvent: (e) => events.push(e) });
  return { events, outcome };
}

describe('reading a conversation run', () => {
  const text = conversationStream(40);
  let reference: ConversationRunEvent[];

  beforeAll(async () => {
    reference = (await collect(async () => ({ status: 200, body: streamOf([bytesOf(text)]) }))).events;
  });

  it('delivers the run up to "run.finished" and stops there', () => {
    expect(reference).toHaveLength(43);
    expect(reference[0]).toEqual({ type: 'run.started', seq: '1' });
    expect(reference.at(-1)).toEqual({ type: 'run.finished', seq: '43', status: 'completed', errorCode: null });
  });

  it.each([1, 2, 3, 4, 5])('chunks cut inside characters and CRLF (seed %i) give the same events', async (seed) => {
    const chunks = awkwardSplits(bytesOf(text), seed);
    const { events, outcome } = await collect(async () => ({ status: 200, body: streamOf(chunks) }));
    expect(events).toEqual(reference);
    expect(outcome).toEqual({ finished: true, lastSeq: '43' });
  });

  describe('over a real local HTTP connection', () => {
    let server: Server;
    let origin = '';
    const seen: { url: string; accept: string | undefined; auth: string | undefined }[] = [];

    beforeAll(async () => {
      server = createServer(async (request, response) => {
        seen.push({ url: request.url ?? '', accept: request.headers.accept, auth: request.headers.authorization });
        const seed = Number(new URL(request.url ?? '/', 'http://x').searchParams.get('seed') ?? '1');
        if (request.url?.includes('/refuse')) {
          response.writeHead(503, { 'content-type': 'application/json' }).end('{}');
          return;
        }
        response.writeHead(200, { 'content-type': 'text/event-stream' });
        for (const chunk of awkwardSplits(bytesOf(text), seed)) {
          response.write(chunk);
          await new Promise((resolve) => setImmediate(resolve));
        }
        response.end();
      });
      await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
      origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
    });

    afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

    const viaServer = (seed: number, refuse = false): StreamFetch => async (url, init) => {
      const path = new URL(url).pathname + (refuse ? '/refuse' : '');
      return (await fetch(`${origin}${path}?seed=${seed}`, init)) as StreamResponse;
    };

    it.each([11, 12, 13])('yields the same events as the unsplit stream (seed %i)', async (seed) => {
      const { events, outcome } = await collect(viaServer(seed));
      expect(events).toEqual(reference);
      expect(outcome.finished).toBe(true);
      expect(seen.at(-1)).toMatchObject({ url: `/api/ai/tenants/T/conversations/c/runs/r/events?seed=${seed}`, accept: 'text/event-stream', auth: 'Bearer tok' });
    });

    it('reports a refused connection with its status', async () => {
      await expect(collect(viaServer(1, true))).rejects.toThrow('SSE 连接失败（503）');
    });
  });
});

describe('stream failures', () => {
  it.each<[string, StreamResponse, string]>([
    ['conversation refused', { status: 401, body: null }, 'SSE 连接失败（401）'],
    ['conversation without body', { status: 200, body: null }, 'SSE 响应没有可读流'],
  ])('%s', async (_name, response, message) => {
    await expect(collect(async () => response)).rejects.toThrow(message);
  });

  it.each<[string, StreamResponse, string]>([
    ['document refused', { status: 500, body: null }, '起草事件流连接失败（500）'],
    ['document without body', { status: 204, body: null }, '起草事件流没有可读内容'],
  ])('%s', async (_name, response, message) => {
    const streams = makeStreams(async () => response);
    await expect(streams.readDocumentRunEvents({ documentId: 'd', runId: 'r', onEvent: () => {} })).rejects.toThrow(message);
  });

  it('drops malformed events and goes on', async () => {
    const text = [
      'data: not json\n\n',
      'data: [1]\n\n',
      'data: {"type":"content.delta","seq":"1","payload":null}\n\n',
      'data: {"type":"mystery","seq":"2","payload":{}}\n\n',
      'data: {"type":"stage.updated","seq":"3","payload":{"stage":"dreaming"}}\n\n',
      'event: run.started\ndata: {"seq":4,"payload":{}}\n\n',
      'data: {"seq":"5","payload":{}}\n\n',
    ].join('');
    const { events, outcome } = await collect(async () => ({ status: 200, body: streamOf([bytesOf(text)]) }));
    expect(events).toEqual([{ type: 'run.started', seq: '' }]);
    expect(outcome).toEqual({ finished: false, lastSeq: null });
  });
});

describe('following a conversation run', () => {
  function scripted(bodies: (string | Error)[]) {
    const urls: string[] = [];
    const fetchStream: StreamFetch = async (url) => {
      urls.push(url);
      const next = bodies.shift();
      if (next === undefined) throw new Error('unexpected request');
      if (next instanceof Error) throw next;
      return { status: 200, body: streamOf([bytesOf(next)]) };
    };
    return { urls, fetchStream };
  }
  const base = 'http://svc/api/ai/tenants/T/conversations/c/runs/r/events';
  const delta = (seq: string, text: string) => envelope('content.delta', seq, { channel: 'text', text });
  const finished = envelope('run.finished', '9', { status: 'completed' });

  it.each<[string, (string | Error)[], string[], boolean, string]>([
    ['finishes on the first read', [delta('1', 'a') + finished], [base], true, 'a'],
    ['resumes once after an early close', [delta('5', 'a'), delta('6', 'b') + finished], [base, `${base}?afterSeq=5`], true, 'ab'],
    ['a second early close is not re-requested', [delta('5', 'a'), delta('6', 'b')], [base, `${base}?afterSeq=5`], false, 'ab'],
    ['an early close before any position replays from the start', [': nothing\n\n', delta('1', 'a') + finished], [base, base], true, 'a'],
    ['a failure is absorbed once', [new Error('fetch failed'), delta('1', 'a') + finished], [base, base], true, 'a'],
  ])('%s', async (_name, bodies, expectedUrls, expectedFinished, shown) => {
    const { urls, fetchStream } = scripted(bodies);
    let text = '';
    const finishedFlag = await makeStreams(fetchStream).followConversationRun({
      conversationId: 'c',
      runId: 'r',
      onEvent: (e) => {
        if (e.type === 'content.delta') text += e.text;
      },
    });
    expect(urls).toEqual(expectedUrls);
    expect(finishedFlag).toBe(expectedFinished);
    expect(text).toBe(shown);
  });

  it('resumes after the last position delivered when the first read fails midway', async () => {
    const urls: string[] = [];
    let call = 0;
    const fetchStream: StreamFetch = async (url) => {
      urls.push(url);
      if (call++ === 0) {
        const bytes = bytesOf(delta('3', 'a'));
        return {
          status: 200,
          body: new ReadableStream<Uint8Array>({
            start(controller) {
              controller.enqueue(bytes);
            },
            pull(controller) {
              controller.error(new Error('connection reset'));
            },
          }),
        };
      }
      return { status: 200, body: streamOf([bytesOf(delta('4', 'b') + finished)]) };
    };
    let text = '';
    const done = await makeStreams(fetchStream).followConversationRun({
      conversationId: 'c',
      runId: 'r',
      onEvent: (e) => {
        if (e.type === 'content.delta') text += e.text;
      },
    });
    expect(done).toBe(true);
    expect(urls).toEqual([base, `${base}?afterSeq=3`]);
    expect(text).toBe('ab');
  });

  it('passes the failure on when the caller aborted, and does not reconnect', async () => {
    const controller = new AbortController();
    const { urls, fetchStream } = scripted([]);
    const failing: StreamFetch = async (url, init) => {
      controller.abort();
      return fetchStream(url, init);
    };
    await expect(
      makeStreams(failing).followConversationRun({ conversationId: 'c', runId: 'r', signal: controller.signal, onEvent: () => {} }),
    ).rejects.toThrow('unexpected request');
    expect(urls).toHaveLength(1);
  });

  it('cancels the body once "run.finished" arrives', async () => {
    let cancelled = false;
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        controller.enqueue(bytesOf(finished));
      },
      cancel() {
        cancelled = true;
      },
    });
    const { outcome } = await collect(async () => ({ status: 200, body }));
    expect(outcome.finished).toBe(true);
    await Promise.resolve();
    expect(cancelled).toBe(true);
  });
});

describe('reading a document run', () => {
  it('decodes the document vocabulary and ends at "run.finished"', async () => {
    const text =
      envelope('stage.updated', '1', { stage: 'outline' }) +
      envelope('section.started', '2', { sectionKey: 'facts', index: 1, total: 'x' }) +
      envelope('section.delta', '3', { sectionKey: 'facts', text: '事实' }) +
      envelope('sources.updated', '4', { sources: 'none' }) +
      envelope('run.finished', '5', { status: 'whatever', errorCode: 7 });
    const events: DocumentRunEvent[] = [];
    const streams = makeStreams(async (url) => {
      expect(url).toBe('http://svc/api/ai/tenants/T/documents/d/runs/r/events');
      return { status: 200, body: streamOf(awkwardSplits(bytesOf(text), 3)) };
    });
    await expect(streams.readDocumentRunEvents({ documentId: 'd', runId: 'r', onEvent: (e) => events.push(e) })).resolves.toBe(true);
    expect(events).toEqual([
      { type: 'stage.updated', seq: '1', stage: 'outline' },
      { type: 'section.started', seq: '2', sectionKey: 'facts', index: 1, total: 0 },
      { type: 'section.delta', seq: '3', sectionKey: 'facts', text: '事实' },
      { type: 'run.finished', seq: '5', status: 'whatever', errorCode: null },
    ]);
  });
});
