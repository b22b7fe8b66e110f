import type { HostBridge } from './bridge.ts';

export interface FakeHttpAnswer {
  status?: number;
  statusText?: string;
  url?: string;
  headers?: [string, string][];
  /** Body chunks in order; each read answers the next one. */
  chunks?: (Uint8Array | string)[];
  /** Fail the n-th read (0-based) with this text. */
  failReadAt?: { index: number; text: string };
  /** Reject "plugin:http|fetch_send" with this text (e.g. a refused connection). */
  sendError?: string;
  /** Keep "plugin:http|fetch_send" pending until released. */
  holdSend?: boolean;
}

export interface InvokeRecord {
  command: string;
  args: Record<string, unknown>;
}

function toBytes(chunk: Uint8Array | string): Uint8Array {
  return typeof chunk === 'string' ? new TextEncoder().encode(chunk) : chunk;
}

/**
 * An in-memory host: HTTP plug-in commands with request and body resources (freed when done or
 * cancelled, so a stale id is refused as the real host refuses it), callbacks, and any other
 * command answered by a handler.
 */
export function createFakeHost(commandHandler: (command: string, args: Record<string, unknown>) => unknown = () => null) {
  const invocations: InvokeRecord[] = [];
  const callbacks = new Map<number, (payload: unknown) => void>();
  const unregistered: number[] = [];
  const requests = new Map<number, { config: Record<string, unknown>; answer: FakeHttpAnswer }>();
  const bodies = new Map<number, { answer: FakeHttpAnswer; next: number }>();
  const answers: FakeHttpAnswer[] = [];
  let nextId = 1;
  let releaseSend: (() => void) | undefined;
  let readCount = 0;

  const gone = (rid: unknown) => Promise.reject(`resource id ${String(rid)} is invalid`);

  const bridge: HostBridge = {
    currentWindowLabel: 'main',
    async invoke(command, args = {}) {
      invocations.push({ command, args });
      const rid = args.rid as number;
      switch (command) {
        case 'plugin:http|fetch': {
          const id = nextId++;
          requests.set(id, { config: args.clientConfig as Record<string, unknown>, answer: answers.shift() ?? {} });
          return id;
        }
        case 'plugin:http|fetch_send': {
          const request = requests.get(rid);
          if (!request) return gone(rid);
          if (request.answer.holdSend) await new Promise<void>((resolve) => (releaseSend = resolve));
          if (!requests.has(rid)) return Promise.reject('request cancelled');
          requests.delete(rid);
          if (request.answer.sendError) return Promise.reject(request.answer.sendError);
          const bodyRid = nextId++;
          bodies.set(bodyRid, { answer: request.answer, next: 0 });
          const { answer } = request;
          return { status: answer.status ?? 200, statusText: answer.statusText ?? 'OK', url: answer.url ?? String(request.config.url), headers: answer.headers ?? [], rid: bodyRid };
        }
        case 'plugin:http|fetch_read_body': {
          const body = bodies.get(rid);
          if (!body) return gone(rid);
          readCount += 1;
          const index = body.next++;
          if (body.answer.failReadAt?.index === index) {
            bodies.delete(rid);
            return Promise.reject(body.answer.failReadAt.text);
          }
          const chunk = body.answer.chunks?.[index];
          if (chunk === undefined) {
            bodies.delete(rid);
            return new Uint8Array([1]).buffer;
          }
          const bytes = toBytes(chunk);
          const framed = new Uint8Array(bytes.length + 1);
          framed.set(bytes);
          framed[bytes.length] = 0;
          // Alternate the two shapes the host may answer with.
          return index % 2 === 0 ? framed.buffer : framed;
        }
        case 'plugin:http|fetch_cancel':
          if (!requests.delete(rid)) return gone(rid);
          return null;
        case 'plugin:http|fetch_cancel_body':
          if (!bodies.delete(rid)) return gone(rid);
          return null;
        default:
          return commandHandler(command, args);
      }
    },
    transformCallback(callback) {
      const id = nextId++;
      callbacks.set(id, callback);
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
      unregistered.push(id);
    },
  };

  return {
    bridge,
    invocations,
    unregistered,
    commands: () => invocations.map((call) => call.command),
    queueAnswer: (answer: FakeHttpAnswer) => answers.push(answer),
    releaseSend: () => releaseSend?.(),
    readCount: () => readCount,
    openResources: () => requests.size + bodies.size,
    call: (id: number, payload: unknown) => callbacks.get(id)?.(payload),
  };
}
