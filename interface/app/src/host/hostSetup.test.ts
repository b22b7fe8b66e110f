import { afterEach, describe, expect, it, vi } from 'vitest';
import { serviceBaseUrl, desktopServiceBaseUrl } from './baseUrl.ts';
import { isDesktop } from './bridge.ts';
import { isStaleResourceRejection, silenceStaleResourceRejections } from './staleResources.ts';
import { createFakeHost } from './testBridge.ts';

afterEach(() => vi.unstubAllGlobals());

describe('mode and base URL', () => {
  it('browser mode: origin-relative API URLs', () => {
    vi.stubGlobal('window', {});
    expect(isDesktop()).toBe(false);
    expect(serviceBaseUrl()).toBe('');
    expect(desktopServiceBaseUrl()).toBe('http://127.0.0.1:8787');
  });

  it('desktop mode: the build constant', () => {
    vi.stubGlobal('window', { __TAVIO_BRIDGE__: createFakeHost().bridge });
    expect(isDesktop()).toBe(true);
    expect(serviceBaseUrl()).toBe('http://127.0.0.1:8787');
  });
});

describe('stale body resources', () => {
  it.each<[unknown, boolean]>([
    ['resource id 12 is invalid', true],
    [new Error('Resource ID 7 IS INVALID'), true],
    ['the resource id 3 of the body is invalid', true],
    ['resource id is invalid', false],
    ['连接失败', false],
    [undefined, false],
  ])('%j silenced: %s', (reason, silenced) => {
    expect(isStaleResourceRejection(reason)).toBe(silenced);
  });

  it('keeps such rejections from later listeners', () => {
    const target = new EventTarget();
    silenceStaleResourceRejections(target as unknown as Window);
    const banner = vi.fn();
    target.addEventListener('unhandledrejection', banner);
    const event = (reason: unknown) => Object.assign(new Event('unhandledrejection', { cancelable: true }), { reason });
    const stale = event('resource id 4 is invalid');
    target.dispatchEvent(stale);
    expect(stale.defaultPrevented).toBe(true);
    target.dispatchEvent(event(new Error('真正的错误')));
    expect(banner).toHaveBeenCalledTimes(1);
  });
});

describe('the application client', () => {
  it('browser mode: origin-relative requests with the session read at each call', async () => {
    const { createAppApi } = await import('./appApi.ts');
    const seen: [string, string | null][] = [];
    const page = new EventTarget();
    vi.stubGlobal('window', page);
    vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
      seen.push([url, new Headers(init.headers).get('authorization')]);
      return new Response('{"email":"demo@example.cn"}', { headers: { 'content-type': 'application/json' } });
    });
    let token: string | null = null;
    const api = createAppApi({ getToken: () => token, getTenantId: () => 'T1' });
    await api.iam.me();
    token = 'tok';
    await expect(api.main.listMatters({ current: 1, pageSize: 100 })).resolves.toEqual({ email: 'demo@example.cn' });
    expect(seen).toEqual([
      ['/api/iam/users/me', null],
      ['/api/main/tenants/T1/matters?current=1&pageSize=100', 'Bearer tok'],
    ]);
  });

  it('desktop mode: absolute URLs through the host, streams included', async () => {
    const { createAppApi, createAppRunStreams } = await import('./appApi.ts');
    const host = createFakeHost();
    const stream = 'data: {"type":"run.finished","seq":"1","payload":{"status":"completed"}}\n\n';
    host.queueAnswer({ headers: [['content-type', 'text/event-stream']], chunks: [stream.slice(0, 9), stream.slice(9)] });
    vi.stubGlobal('window', Object.assign(new EventTarget(), { __TAVIO_BRIDGE__: host.bridge }));
    const api = createAppApi({ getToken: () => 'tok', getTenantId: () => 'T1' });
    const events: unknown[] = [];
    const finished = await createAppRunStreams(api).followConversationRun({ conversationId: 'c', runId: 'r', onEvent: (e) => events.push(e) });
    expect(finished).toBe(true);
    expect(events).toEqual([{ type: 'run.finished', seq: '1', status: 'completed', errorCode: null }]);
    const config = host.invocations[0]!.args.clientConfig as { url: string; headers: [string, string][] };
    expect(config.url).toBe('http://127.0.0.1:8787/api/ai/tenants/T1/conversations/c/runs/r/events');
    expect(config.headers).toEqual([['accept', 'text/event-stream'], ['authorization', 'Bearer tok']]);
  });
});
