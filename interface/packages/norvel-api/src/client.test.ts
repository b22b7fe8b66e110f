import { describe, expect, it, vi } from 'vitest';
import { ApiClient, type ApiClientOptions, type CallOptions, type TransportResponse } from './client.ts';
import { buildQuery, encodePath } from './encoding.ts';
import { ApiError } from './errors.ts';
import { recordingTransport } from './testTransport.ts';

function makeClient(overrides: Partial<ApiClientOptions> = {}, answers: TransportResponse[] = [{ status: 200, data: { ok: true } }]) {
  const { requests, transport } = recordingTransport(answers);
  const client = new ApiClient({
    baseUrl: 'https://svc.example',
    getToken: () => 'tok',
    getTenantId: () => 't1',
    transport,
    ...overrides,
  });
  return { client, requests };
}

describe('request URLs', () => {
  it.each([
    ['https://svc.example', 'https://svc.example/api/main/matters'],
    ['https://svc.example/', 'https://svc.example/api/main/matters'],
    ['https://svc.example///', 'https://svc.example/api/main/matters'],
    ['', '/api/main/matters'],
  ])('base %j', (baseUrl, expected) => {
    expect(makeClient({ baseUrl }).client.url('main', '/matters')).toBe(expected);
  });

  it.each([
    [undefined, ''],
    [{}, ''],
    [{ current: 1, pageSize: 50, q: null }, '?current=1&pageSize=50'],
    [{ q: 'a b&c' }, '?q=a%20b%26c'],
    [{ ids: ['x', 'y/z'], on: true, n: 1.5 }, '?ids=x%2Cy%2Fz&on=true&n=1.5'],
    [{ 'na me': '中', skip: undefined }, '?na%20me=%E4%B8%AD'],
    [{ q: "-_.!~*'()" }, "?q=-_.!~*'()"],
  ])('query %j', (query, expected) => {
    expect(buildQuery(query)).toBe(expected);
  });

  it('encodes inserted path values as single segments', () => {
    expect(encodePath`/documents/${'d/1'}/sections/${'a?b#c'}/revise`).toBe('/documents/d%2F1/sections/a%3Fb%23c/revise');
    expect(encodePath`/x/${'\ud800'}`).toBe('/x/%EF%BF%BD');
  });

  it('sends the tenant as one encoded segment', async () => {
    const { client, requests } = makeClient({ getTenantId: () => 'a/b' });
    await client.tenantCall('main', 'GET', '/matters');
    expect(requests[0]?.url).toBe('https://svc.example/api/main/tenants/a%2Fb/matters');
  });

  it.each([[null], ['']])('refuses a tenant call without a tenant (%j) and sends nothing', async (tenant) => {
    const { client, requests } = makeClient({ getTenantId: () => tenant });
    const failure = await client.tenantCall('main', 'GET', '/matters').catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ code: 'NO_TENANT', status: 0, message: '尚未选择团队或律所，请重新登录' });
    expect(requests).toHaveLength(0);
  });

  it('reads token and tenant afresh for every request', async () => {
    let token: string | null = 'first';
    let tenant = 't1';
    const { client, requests } = makeClient({ getToken: () => token, getTenantId: () => tenant });
    await client.tenantCall('main', 'GET', '/a');
    token = null;
    tenant = 't2';
    await client.tenantCall('main', 'GET', '/a');
    expect(requests.map((r) => [r.headers.Authorization, r.url])).toEqual([
      ['Bearer first', 'https://svc.example/api/main/tenants/t1/a'],
      [undefined, 'https://svc.example/api/main/tenants/t2/a'],
    ]);
  });
});

describe('request headers and body', () => {
  it.each<[string, CallOptions | undefined, boolean]>([
    ['no options', undefined, false],
    ['no body', { query: { a: 1 } }, false],
    ['body undefined', { body: undefined }, false],
    ['body null', { body: null }, true],
    ['body object', { body: { a: 1 } }, true],
  ])('%s', async (_name, options, hasBody) => {
    const { client, requests } = makeClient();
    await client.call('iam', 'POST', '/x', options);
    const request = requests[0]!;
    expect('body' in request).toBe(hasBody);
    expect(request.headers['Content-Type']).toBe(hasBody ? 'application/json' : undefined);
    expect(request.headers.Accept).toBe('application/json');
    expect(request.headers.Authorization).toBe('Bearer tok');
    if (hasBody) expect(request.body).toEqual(options?.body);
    expect('timeoutMs' in request).toBe(false);
  });

  it.each([[null], ['']])('omits Authorization for token %j', async (token) => {
    const { client, requests } = makeClient({ getToken: () => token });
    expect(client.authHeaders()).toEqual({});
    await client.call('iam', 'GET', '/x');
    expect(requests[0]?.headers).toEqual({ Accept: 'application/json' });
  });

  it('hands the time limit to the transport only when set', async () => {
    const { client, requests } = makeClient({ timeoutMs: 1234 });
    await client.call('iam', 'GET', '/x');
    expect(requests[0]?.timeoutMs).toBe(1234);
  });
});

describe('answers', () => {
  it.each<[string, TransportResponse, unknown]>([
    ['204 empty', { status: 204, data: null }, null],
    ['200 text', { status: 200, data: 'OK' }, 'OK'],
    ['299 value', { status: 299, data: [1] }, [1]],
  ])('%s yields data unchanged', async (_name, answer, expected) => {
    const { client } = makeClient({}, [answer]);
    await expect(client.call('main', 'GET', '/x')).resolves.toEqual(expected);
  });

  it.each<[string, number, unknown, Record<string, unknown>]>([
    ['502 html page', 502, '<html>bad gateway</html>', { message: '服务暂时不可用，请稍后再试', code: 'HTTP_502', details: undefined }],
    ['blank message, empty code', 400, { message: '   ', code: '' }, { message: '请求参数有误', code: 'HTTP_400' }],
    ['service message and code', 409, { message: '案件已被修改', code: 'VERSION_CONFLICT' }, { message: '案件已被修改', code: 'VERSION_CONFLICT' }],
    ['untrimmed service message', 422, { message: ' 说明 ' }, { message: ' 说明 ', code: 'HTTP_422' }],
    ['418 without message', 418, null, { message: '请求失败（HTTP 418）', code: 'HTTP_418' }],
    ['403', 403, {}, { message: '没有权限执行此操作' }],
    ['404', 404, {}, { message: '请求的资源不存在' }],
    ['429', 429, {}, { message: '请求过于频繁，请稍后再试' }],
    ['300', 300, {}, { message: '请求失败（HTTP 300）' }],
    ['type and field', 400, { code: 'X', type: 'validation', field: 'candidates.3.dueAt', details: [] }, { type: 'validation', field: 'candidates.3.dueAt' }],
    ['non-text type and field', 400, { type: 1, field: {} }, { type: undefined, field: undefined }],
    ['array body', 400, [1, 2], { details: undefined }],
  ])('%s', async (_name, status, data, expected) => {
    const { client } = makeClient({}, [{ status, data }]);
    const failure = await client.call('main', 'GET', '/x').catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ status, name: 'ApiError', ...expected });
    if (typeof data === 'object' && data !== null && !Array.isArray(data)) expect((failure as ApiError).details).toBe(data);
  });

  it('a 401 with a token calls onUnauthorized once, then fails', async () => {
    const onUnauthorized = vi.fn();
    const { client } = makeClient({ onUnauthorized }, [{ status: 401, data: '' }]);
    await expect(client.call('iam', 'GET', '/users/me')).rejects.toMatchObject({ code: 'HTTP_401', message: '登录已过期，请重新登录' });
    expect(onUnauthorized).toHaveBeenCalledTimes(1);
  });

  it('a 401 without a token (sign-in) leaves the session alone', async () => {
    const onUnauthorized = vi.fn();
    const { client } = makeClient({ onUnauthorized, getToken: () => null }, [
      { status: 401, data: { message: '邮箱或密码错误', code: 'BAD_CREDENTIALS' } },
    ]);
    await expect(client.call('iam', 'POST', '/sessions', { body: {} })).rejects.toMatchObject({ code: 'BAD_CREDENTIALS', message: '邮箱或密码错误' });
    expect(onUnauthorized).not.toHaveBeenCalled();
  });

  it('passes transport failures through unchanged', async () => {
    const failure = new ApiError({ status: 0, code: 'TIMEOUT', message: '网络不可用，请求超时' });
    const client = new ApiClient({ baseUrl: '', getToken: () => null, getTenantId: () => null, transport: () => Promise.reject(failure) });
    await expect(client.call('iam', 'GET', '/x')).rejects.toBe(failure);
  });
});
