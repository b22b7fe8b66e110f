import { describe, expect, it } from 'vitest';
import { createApi, type Api } from './api.ts';
import type { TransportResponse } from './client.ts';
import { recordingTransport } from './testTransport.ts';

function makeApi(tenant: string | null = 'T', answers: TransportResponse[] = []) {
  const { requests, transport } = recordingTransport(answers);
  const api = createApi({ baseUrl: '', getToken: () => 'tok', getTenantId: () => tenant, transport });
  return { api, requests };
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe('request bodies and queries', () => {
  it.each<[string, (api: Api) => Promise<unknown>, string, unknown]>([
    ['login', (a) => a.iam.login({ email: 'a@b.cn', password: 'pw' }), '/api/iam/sessions', { email: 'a@b.cn', method: 'password', password: 'pw' }],
    ['overview regenerate, no options', (a) => a.main.regenerateMatterOverview('m1'), '/api/main/tenants/T/matters/m1/overview/regenerate', {}],
    ['overview regenerate, forced', (a) => a.main.regenerateMatterOverview('m1', { force: true }), '/api/main/tenants/T/matters/m1/overview/regenerate', { force: true }],
    ['material analyze, no options', (a) => a.main.materials.analyze('x'), '/api/main/tenants/T/materials/x/analyze', {}],
    ['contract redraft, no options', (a) => a.main.contractReviews.redraft('w'), '/api/main/tenants/T/contract-reviews/w/redraft', {}],
    ['section key with "/"', (a) => a.main.documents.revise('d1', 'a/b', { version: 3, instruction: '简短' }),
      '/api/main/tenants/T/documents/d1/sections/a%2Fb/revise', { version: 3, instruction: '简短' }],
    ['convert without acknowledgement', (a) => a.main.documents.convert('d', { version: 2, to: 'structured' }),
      '/api/main/tenants/T/documents/d/convert', { version: 2, to: 'structured' }],
    ['convert acknowledged', (a) => a.main.documents.convert('d', { version: 2, to: 'structured', acknowledgeLoss: true }),
      '/api/main/tenants/T/documents/d/convert', { version: 2, to: 'structured', acknowledgeLoss: true }],
    ['knowledge search', (a) => a.knowledge.search('劳动合同'), '/api/knowledge/tenants/T/knowledge/search', { query: '劳动合同', limit: 20, mode: 'hybrid' }],
    ['event without payload', (a) => a.main.recordEvent('m', { type: 'filed', occurredAt: '2024-05-01', requestId: 'r1' }),
      '/api/main/tenants/T/matters/m/events', { type: 'filed', occurredAt: '2024-05-01', requestId: 'r1' }],
    ['material copy', (a) => a.main.materials.copy('x', { type: 'workspace', id: 'w' }), '/api/main/tenants/T/materials/x/copy', { to: { type: 'workspace', id: 'w' } }],
    ['document restore sends the current version', (a) => a.main.documents.restore('d', 2, 5), '/api/main/tenants/T/documents/d/versions/2/restore', { version: 5 }],
  ])('%s', async (_name, call, url, body) => {
    const { api, requests } = makeApi();
    await call(api);
    expect(requests[0]?.url).toBe(url);
    expect(requests[0]?.body).toEqual(body);
    expect(requests[0]?.headers['Content-Type']).toBe('application/json');
  });

  it.each<[string, (api: Api) => Promise<unknown>, string]>([
    ['search', (a) => a.main.search('张'), '/api/main/tenants/T/search?q=%E5%BC%A0&limit=5'],
    ['tasks filter only when set', (a) => a.main.listTasks({ current: 1, pageSize: 100, from: null, status: 'pending' }),
      '/api/main/tenants/T/tasks?current=1&pageSize=100&status=pending'],
    ['notifications page', (a) => a.main.notifications.list(), '/api/main/tenants/T/notifications?current=1&pageSize=50'],
    ['documents of a container', (a) => a.main.documents.list({ containerType: 'matter', containerId: 'm' }),
      '/api/main/tenants/T/documents?containerType=matter&containerId=m&current=1&pageSize=100'],
    ['template without version', (a) => a.main.documentTemplates.get('t'), '/api/main/tenants/T/document-templates/t'],
    ['daily report without date', (a) => a.main.insights.dailyReport(), '/api/main/tenants/T/daily-report'],
    ['ledger summary as of', (a) => a.main.execution('m').summary('2024-01-31'), '/api/main/tenants/T/matters/m/execution/summary?asOf=2024-01-31'],
    ['recycle bin', (a) => a.main.recycleBin.list(), '/api/main/tenants/T/recycle-bin?limit=100'],
    ['messages', (a) => a.ai.conversations.messages('c'), '/api/ai/tenants/T/conversations/c/messages?pageSize=100'],
  ])('%s', async (_name, call, url) => {
    const { api, requests } = makeApi();
    await call(api);
    expect(requests[0]?.url).toBe(url);
    expect('body' in requests[0]!).toBe(false);
  });

  it('makes fresh idempotency keys and request ids unless given', async () => {
    const { api, requests } = makeApi();
    await api.main.intakeDrafts.fromChat('m', { conversationId: 'c', selections: [] });
    await api.main.intakeDrafts.fromChat('m', { conversationId: 'c', selections: [] });
    await api.ai.conversations.send('c', { content: '问题', idempotencyKey: 'k1' });
    await api.main.recordEvent('m', { type: 'filed', occurredAt: '2024-05-01' });
    const keys = requests.map((r) => (r.body as Record<string, unknown>).idempotencyKey ?? (r.body as Record<string, unknown>).requestId);
    expect(keys[0]).toMatch(UUID);
    expect(keys[1]).toMatch(UUID);
    expect(keys[0]).not.toBe(keys[1]);
    expect(keys[2]).toBe('k1');
    expect(keys[3]).toMatch(UUID);
  });
});

describe('tenant scoping', () => {
  it.each<[string, (api: Api) => Promise<unknown>, string]>([
    ['me', (a) => a.iam.me(), '/api/iam/users/me'],
    ['tenant members', (a) => a.iam.tenants.listMembers('x/y', { current: 1, pageSize: 20 }), '/api/iam/tenants/x%2Fy/members?current=1&pageSize=20'],
    ['case causes', (a) => a.main.caseCauses('civil', '合同'), '/api/main/case-causes/civil?keyword=%E5%90%88%E5%90%8C'],
    ['track', (a) => a.main.track('civil', '原告代理'), '/api/main/tracks/civil/%E5%8E%9F%E5%91%8A%E4%BB%A3%E7%90%86'],
  ])('%s goes without the tenant prefix, with or without a tenant', async (_name, call, url) => {
    for (const tenant of ['T', null]) {
      const { api, requests } = makeApi(tenant);
      await call(api);
      expect(requests[0]?.url).toBe(url);
    }
  });

  it('refuses a tenant operation without a tenant and sends nothing', async () => {
    const { api, requests } = makeApi(null);
    await expect(api.main.listMatters()).rejects.toMatchObject({ code: 'NO_TENANT' });
    expect(() => api.ai.conversations.eventsUrl('c', 'r')).toThrow('尚未选择团队或律所，请重新登录');
    expect(requests).toHaveLength(0);
  });

  it('refuses an empty path value instead of calling a different route', async () => {
    const { api, requests } = makeApi();
    await expect(api.main.getMatter('')).rejects.toThrow('matterId');
    expect(requests).toHaveLength(0);
  });
});

describe('answers', () => {
  it.each<[string, (api: Api) => Promise<unknown>, unknown, unknown]>([
    ['created matter', (a) => a.main.createMatter({ name: 'x' }), { matter: { id: 'm' } }, { id: 'm' }],
    ['track entries', (a) => a.main.listTracks(), { entries: [{ caseType: 'civil' }] }, [{ caseType: 'civil' }]],
    ['marked count', (a) => a.main.notifications.readAll(), { marked: 3 }, 3],
    ['versions records', (a) => a.main.documents.versions('d'), { records: [1], total: 1 }, [1]],
    ['whole answer', (a) => a.main.getMatter('m'), { id: 'm', version: 2 }, { id: 'm', version: 2 }],
  ])('%s', async (_name, call, data, expected) => {
    const { api } = makeApi('T', [{ status: 200, data }]);
    await expect(call(api)).resolves.toEqual(expected);
  });
});

describe('event stream builders', () => {
  it('builds the run events URL and headers', () => {
    const { api } = makeApi('t/1');
    expect(api.ai.conversations.eventsUrl('c 1', 'r/1')).toBe('/api/ai/tenants/t%2F1/conversations/c%201/runs/r%2F1/events');
    expect(api.ai.conversations.eventsUrl('c', 'r', '5')).toBe('/api/ai/tenants/t%2F1/conversations/c/runs/r/events?afterSeq=5');
    expect(api.ai.documents.eventsUrl('d', 'r', '')).toBe('/api/ai/tenants/t%2F1/documents/d/runs/r/events');
    expect(api.ai.conversations.eventsHeaders()).toEqual({ Accept: 'text/event-stream', Authorization: 'Bearer tok' });
  });
});
