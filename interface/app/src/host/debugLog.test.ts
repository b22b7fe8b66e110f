import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { httpFetch, setDebugConsole } from './httpFetch.ts';

interface Logged {
  groups: unknown[][];
  lines: unknown[][];
}

let logged: Logged;
let storage: Map<string, string>;

beforeEach(() => {
  logged = { groups: [], lines: [] };
  setDebugConsole({
    groupCollapsed: (...parts) => logged.groups.push(parts),
    log: (...parts) => logged.lines.push(parts),
    groupEnd: () => {},
  });
  storage = new Map();
  vi.stubGlobal('localStorage', { getItem: (key: string) => storage.get(key) ?? null });
  vi.stubGlobal('window', {});
});

afterEach(() => {
  setDebugConsole(console);
  vi.unstubAllGlobals();
});

function answering(body: string | null, contentType: string | null, status = 200) {
  vi.stubGlobal('fetch', async () => {
    const headers = contentType ? { 'content-type': contentType } : undefined;
    // A text body would get a default text/plain type; bytes keep the answer without one.
    return new Response(body === null ? null : new TextEncoder().encode(body), { status, headers });
  });
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 10));

describe('HTTP debug log', () => {
  it.each([['true'], ['0'], ['']])('stays silent for switch value %j', async (value) => {
    storage.set('tavio.debugHttp', value);
    answering('{}', 'application/json');
    await httpFetch('/api/x');
    await settle();
    expect(logged.groups).toHaveLength(0);
  });

  it('stays silent when storage cannot be read', async () => {
    vi.stubGlobal('localStorage', { getItem: () => { throw new Error('denied'); } });
    answering('{}', 'application/json');
    await httpFetch('/api/x');
    await settle();
    expect(logged.groups).toHaveLength(0);
  });

  it('logs a header line, the masked request body and the masked answer, leaving the body to the caller', async () => {
    storage.set('tavio.debugHttp', '1');
    answering(JSON.stringify({ token: 'secret-token', user: { email: 'a@b.cn', code: 42 } }), 'application/json; charset=utf-8');
    const response = await httpFetch('/api/iam/sessions', { method: 'post', body: JSON.stringify({ email: 'a@b.cn', password: 'pw', list: [{ token: 't' }] }) });
    expect(await response.json()).toMatchObject({ token: 'secret-token' });
    await settle();
    const [header, ...styles] = logged.groups[0]!;
    expect(header).toMatch(/^%cPOST 200%c \/api\/iam\/sessions %c\d+ms$/);
    expect(styles).toEqual(['color:#2f7a50', '', 'color:#98a1b3']);
    expect(logged.lines).toEqual([
      ['请求体', { email: 'a@b.cn', password: '******', list: [{ token: '******' }] }],
      ['响应体', { token: '******', user: { email: 'a@b.cn', code: '******' } }],
    ]);
  });

  it('cuts a long answer at 4000 characters and still masks what it shows', async () => {
    storage.set('tavio.debugHttp', '1');
    const text = JSON.stringify({ token: 'abc', pad: 'x'.repeat(6000 - 24) });
    expect(text).toHaveLength(6000);
    answering(text, 'application/json');
    await httpFetch('/api/x');
    await settle();
    const shown = logged.lines.at(-1)![1] as string;
    expect(shown.endsWith('…（共 6000 字）')).toBe(true);
    expect(shown).not.toContain('abc');
    expect(shown.slice(0, 20)).toBe('{"token":"******","p');
  });

  it.each<[string, string | null, unknown, number]>([
    ['event stream not read', 'text/event-stream', '[text/event-stream]', 200],
    ['binary not read', 'application/pdf', '[application/pdf]', 200],
    ['no content type', null, '[无 content-type]', 200],
    ['plain text', 'text/plain', 'OK', 200],
    ['failed answer in red', 'application/json', { message: '坏' }, 500],
  ])('%s', async (_name, contentType, shown, status) => {
    storage.set('tavio.debugHttp', '1');
    answering(contentType === 'text/plain' ? 'OK' : '{"message":"坏"}', contentType, status);
    await httpFetch('/api/x');
    await settle();
    expect(logged.lines).toEqual([['响应体', shown]]);
    expect(logged.groups[0]![1]).toBe(status === 200 ? 'color:#2f7a50' : 'color:#b23a2e');
  });

  it('describes form and byte bodies by kind', async () => {
    storage.set('tavio.debugHttp', '1');
    answering(null, null);
    const form = new FormData();
    form.append('key', 'k');
    form.append('file', new Blob(['x']), 'a.pdf');
    await httpFetch('/upload', { method: 'POST', body: form });
    await httpFetch('/upload', { method: 'POST', body: new Uint8Array([1]) });
    await settle();
    expect(logged.lines.filter((line) => line[0] === '请求体')).toEqual([
      ['请求体', '[FormData] key, file'],
      ['请求体', '[Uint8Array]'],
    ]);
  });

  it('logs a failure in red and passes it on unchanged', async () => {
    storage.set('tavio.debugHttp', '1');
    const failure = new TypeError('Failed to fetch');
    vi.stubGlobal('fetch', async () => Promise.reject(failure));
    await expect(httpFetch('/api/x')).rejects.toBe(failure);
    expect(logged.groups[0]).toEqual([expect.stringMatching(/^%cGET 失败 \/api\/x \d+ms$/), 'color:#b23a2e']);
    expect(logged.lines).toEqual([[failure]]);
  });
});
