import { ApiError } from '@tavio/norvel-api';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { jsonTransport } from './jsonTransport.ts';
import { createFakeHost, type FakeHttpAnswer } from './testBridge.ts';

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

interface Mode {
  name: string;
  /** Installs a service answering once with the given status and text. */
  answer(status: number, text: string): void;
  /** Installs a service that never answers (but honours aborts). */
  silent(): void;
  /** Installs a refused connection. */
  refused(): void;
}

const desktop: Mode = {
  name: 'desktop',
  answer(status, text) {
    const host = createFakeHost();
    const answer: FakeHttpAnswer = { status, headers: [['content-type', 'application/json']], chunks: text === '' ? [] : [text] };
    host.queueAnswer(answer);
    vi.stubGlobal('window', { __TAVIO_BRIDGE__: host.bridge });
  },
  silent() {
    const host = createFakeHost();
    host.queueAnswer({ holdSend: true });
    vi.stubGlobal('window', { __TAVIO_BRIDGE__: host.bridge });
  },
  refused() {
    const host = createFakeHost();
    host.queueAnswer({ sendError: 'error sending request for url (http://127.0.0.1:9/): Connection refused' });
    vi.stubGlobal('window', { __TAVIO_BRIDGE__: host.bridge });
  },
};

const browser: Mode = {
  name: 'browser',
  answer(status, text) {
    vi.stubGlobal('window', {});
    vi.stubGlobal('fetch', async () => new Response([204, 205, 304].includes(status) ? null : text, { status }));
  },
  silent() {
    vi.stubGlobal('window', {});
    vi.stubGlobal('fetch', (_url: string, init: RequestInit) =>
      new Promise((_resolve, reject) => init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')))),
    );
  },
  refused() {
    vi.stubGlobal('window', {});
    vi.stubGlobal('fetch', async () => Promise.reject(new TypeError('Failed to fetch')));
  },
};

const request = { method: 'GET' as const, url: 'http://127.0.0.1:8787/api/iam/users/me', headers: { Accept: 'application/json' } };

describe.each([desktop, browser])('JSON transport in $name mode', (mode) => {
  it.each<[number, string, unknown]>([
    [200, '{"a":[1,"中"]}', { a: [1, '中'] }],
    [204, '', null],
    [200, 'OK', 'OK'],
    [200, '{', '{'],
    [500, '{"message":"内部错误","code":"X"}', { message: '内部错误', code: 'X' }],
    [404, '', null],
  ])('status %i with %j', async (status, text, data) => {
    mode.answer(status, text);
    await expect(jsonTransport(request)).resolves.toEqual({ status, data });
  });

  it('times out after 60000 ms with TIMEOUT', async () => {
    vi.useFakeTimers();
    mode.silent();
    const pending = jsonTransport(request).catch((error: unknown) => error);
    await vi.advanceTimersByTimeAsync(59_999);
    let settled = false;
    void pending.then(() => (settled = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    const failure = await pending;
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ status: 0, code: 'TIMEOUT', message: '本机服务（127.0.0.1:8787）长时间没有响应，请稍后重试；若一直如此，请在终端按 Ctrl+C 停止后重新运行 make run' });
  });

  it('honours a shorter limit from the request', async () => {
    vi.useFakeTimers();
    mode.silent();
    const pending = jsonTransport({ ...request, timeoutMs: 50 }).catch((error: unknown) => error);
    await vi.advanceTimersByTimeAsync(50);
    expect(await pending).toMatchObject({ code: 'TIMEOUT' });
  });

  it('reports a refused connection as NETWORK_ERROR and clears its timer', async () => {
    vi.useFakeTimers();
    mode.refused();
    await expect(jsonTransport(request)).rejects.toMatchObject({ status: 0, code: 'NETWORK_ERROR', message: '无法连接本机服务（127.0.0.1:8787），它可能没有启动或已经退出。请在 Tavio 项目文件夹的终端里运行 make run 启动后重试' });
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('JSON transport request', () => {
  it('writes the body as JSON text, null included, and nothing when absent', async () => {
    const sent: (string | undefined)[] = [];
    vi.stubGlobal('window', {});
    vi.stubGlobal('fetch', async (_url: string, init: RequestInit) => {
      sent.push(init.body as string | undefined);
      return new Response('null');
    });
    await jsonTransport({ ...request, method: 'POST', body: null });
    await jsonTransport({ ...request, method: 'POST', body: { a: '中' } });
    await jsonTransport(request);
    expect(sent).toEqual(['null', '{"a":"中"}', undefined]);
  });
});
