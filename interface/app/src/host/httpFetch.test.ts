import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { HostChannel } from './channel.ts';
import { invoke } from './bridge.ts';
import { httpFetch } from './httpFetch.ts';
import { createFakeHost } from './testBridge.ts';

let host: ReturnType<typeof createFakeHost>;

beforeEach(() => {
  host = createFakeHost();
  vi.stubGlobal('window', { __TAVIO_BRIDGE__: host.bridge });
});

afterEach(() => {
  vi.unstubAllGlobals();
});

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('host channels', () => {
  it.each<[string, unknown[], unknown[], number]>([
    ['out of order with the end in between', [{ index: 1, message: 'b' }, { index: 0, message: 'a' }, { index: 3, end: true }, { index: 2, message: 'c' }], ['a', 'b', 'c'], 4],
    ['end announced at the next index', [{ index: 0, message: 'a' }, { index: 1, end: true }], ['a'], 2],
    ['end first, nothing sent', [{ index: 0, end: true }], [], 1],
    ['repeats and malformed records dropped', [{ index: 0, message: 'a' }, { index: 0, message: 'a' }, { index: -1, message: 'x' }, { index: 'z' }, null, { index: 1, message: 'b' }], ['a', 'b'], -1],
  ])('%s', (_name, records, delivered, unregisterAfter) => {
    const seen: unknown[] = [];
    const channel = new HostChannel((message) => seen.push(message));
    records.forEach((record, i) => {
      host.call(channel.id, record);
      const shouldBeClosed = unregisterAfter !== -1 && i + 1 >= unregisterAfter;
      expect(host.unregistered.includes(channel.id), `after record ${i}`).toBe(shouldBeClosed);
    });
    expect(seen).toEqual(delivered);
  });

  it('a handler set later still receives everything, once', () => {
    const channel = new HostChannel<string>();
    host.call(channel.id, { index: 1, message: 'b' });
    const seen: string[] = [];
    channel.onmessage = (m) => seen.push(m);
    host.call(channel.id, { index: 0, message: 'a' });
    expect(seen).toEqual(['a', 'b']);
  });

  it('travels in command arguments as its callback text, at any depth', async () => {
    const channel = new HostChannel();
    const bytes = new Uint8Array([1, 2]);
    await invoke('plugin:websocket|connect', { onMessage: channel, config: { inner: [channel] }, data: bytes });
    expect(host.invocations[0]?.args).toEqual({
      onMessage: `__CHANNEL__:${channel.id}`,
      config: { inner: [`__CHANNEL__:${channel.id}`] },
      data: bytes,
    });
    expect(host.invocations[0]?.args.data).toBe(bytes);
  });
});

async function readAll(response: Response): Promise<string> {
  return response.text();
}

describe('httpFetch through the host', () => {
  it('sends method, URL, header pairs and body bytes, and streams the body until the flag byte', async () => {
    host.queueAnswer({ status: 201, statusText: 'Created', url: 'https://svc/final', headers: [['content-type', 'application/json'], ['x-a', '1']], chunks: ['{"a":', '"中', '文"}'] });
    const response = await httpFetch('https://svc/start', { method: 'post', headers: { 'X-Caller': 'yes', 'Content-Type': 'application/json' }, body: '{"q":"中"}' });
    const config = host.invocations[0]?.args.clientConfig as { method: string; url: string; headers: [string, string][]; data: Uint8Array };
    expect(config.method).toBe('POST');
    expect(config.url).toBe('https://svc/start');
    expect(config.headers).toEqual([['content-type', 'application/json'], ['x-caller', 'yes']]);
    expect(config.data).toBeInstanceOf(Uint8Array);
    expect(new TextDecoder().decode(config.data)).toBe('{"q":"中"}');
    expect(response.status).toBe(201);
    expect(response.statusText).toBe('Created');
    expect(response.url).toBe('https://svc/final');
    expect(response.clone().url).toBe('https://svc/final');
    expect(response.headers.get('x-a')).toBe('1');
    expect(await readAll(response)).toBe('{"a":"中文"}');
    expect(host.openResources()).toBe(0);
  });

  it('sends null for an empty body', async () => {
    await (await httpFetch('https://svc/x')).text();
    expect((host.invocations[0]?.args.clientConfig as { data: unknown }).data).toBeNull();
  });

  it('adds the multipart type with its boundary, unless the caller set the header', async () => {
    const form = new FormData();
    form.append('key', 'uploads/a.pdf');
    form.append('file', new Blob(['%PDF']), 'a.pdf');
    await (await httpFetch('https://oss/upload', { method: 'POST', body: form })).text();
    const config = host.invocations[0]?.args.clientConfig as { headers: [string, string][]; data: Uint8Array };
    const contentType = config.headers.find(([name]) => name === 'content-type')?.[1] ?? '';
    expect(contentType).toMatch(/^multipart\/form-data; boundary=/);
    const text = new TextDecoder().decode(config.data);
    expect(text).toContain(contentType.split('boundary=')[1]);
    expect(text).toContain('uploads/a.pdf');
  });

  it('ends the body at flag 1 even when bytes precede the flag', async () => {
    const withTail = createFakeHost();
    const original = withTail.bridge.invoke.bind(withTail.bridge);
    const reads = [new Uint8Array([65, 66, 1]), new Uint8Array([67, 0]), new Uint8Array([1])];
    withTail.bridge.invoke = async (command, args) => (command === 'plugin:http|fetch_read_body' ? reads.shift() : original(command, args));
    vi.stubGlobal('window', { __TAVIO_BRIDGE__: withTail.bridge });
    expect(await (await httpFetch('https://svc/x')).text()).toBe('');
  });

  it.each([101, 103, 204, 205, 304])('a %i answer has no body', async (status) => {
    host.queueAnswer({ status, chunks: ['never read'] });
    const response = await httpFetch('https://svc/x');
    expect(response.status).toBe(status);
    expect(response.body).toBeNull();
    expect(host.readCount()).toBe(0);
  });

  it('hands the body over chunk by chunk, reading only when asked', async () => {
    host.queueAnswer({ chunks: ['a', 'b', 'c'] });
    const reader = (await httpFetch('https://svc/x')).body!.getReader();
    await flush();
    expect(host.readCount()).toBe(0);
    const first = await reader.read();
    expect(new TextDecoder().decode(first.value)).toBe('a');
    expect(host.readCount()).toBe(1);
    await reader.cancel();
    await flush();
    expect(host.commands().at(-1)).toBe('plugin:http|fetch_cancel_body');
    expect(host.openResources()).toBe(0);
  });

  it('fails the body with the host text and releases it when a read fails', async () => {
    host.queueAnswer({ chunks: ['a', 'b'], failReadAt: { index: 1, text: 'connection reset' } });
    const response = await httpFetch('https://svc/x');
    await expect(response.text()).rejects.toBe('connection reset');
    await flush();
    expect(host.commands()).toContain('plugin:http|fetch_cancel_body');
  });

  it('passes a refused connection on as the host rejected it', async () => {
    host.queueAnswer({ sendError: 'error sending request: Connection refused' });
    await expect(httpFetch('https://svc/x')).rejects.toBe('error sending request: Connection refused');
  });
});

describe('cancellation through the host', () => {
  it('refuses at once when already aborted, without touching the host', async () => {
    const controller = new AbortController();
    controller.abort();
    await expect(httpFetch('https://svc/x', { signal: controller.signal })).rejects.toThrow('Request cancelled');
    expect(host.invocations).toHaveLength(0);
  });

  it('cancels the host request when aborted while waiting for the answer', async () => {
    host.queueAnswer({ holdSend: true });
    const controller = new AbortController();
    const pending = httpFetch('https://svc/x', { signal: controller.signal });
    await flush();
    controller.abort();
    await expect(pending).rejects.toThrow('Request cancelled');
    host.releaseSend();
    await flush();
    const cancel = host.invocations.find((call) => call.command === 'plugin:http|fetch_cancel');
    expect(cancel?.args).toEqual({ rid: 1 });
    expect(host.openResources()).toBe(0);
  });

  it('errors the body with "Request cancelled" and cancels it on the host when aborted while reading', async () => {
    host.queueAnswer({ chunks: ['a', 'b', 'c'] });
    const controller = new AbortController();
    const reader = (await httpFetch('https://svc/x', { signal: controller.signal })).body!.getReader();
    await reader.read();
    controller.abort();
    await expect(reader.read()).rejects.toThrow('Request cancelled');
    await flush();
    expect(host.invocations.filter((call) => call.command === 'plugin:http|fetch_cancel_body')).toHaveLength(1);
    expect(host.openResources()).toBe(0);
  });

  it('a body read to its end is not cancelled by a later abort', async () => {
    host.queueAnswer({ chunks: ['a'] });
    const controller = new AbortController();
    const response = await httpFetch('https://svc/x', { signal: controller.signal });
    expect(await response.text()).toBe('a');
    controller.abort();
    await flush();
    expect(host.commands()).not.toContain('plugin:http|fetch_cancel_body');
  });
});
