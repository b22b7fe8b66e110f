import { ApiError, type Api } from '@tavio/norvel-api';
import { describe, expect, it, vi } from 'vitest';
import { applyRecognised, createCaseFromForm, emptyNewCaseForm, titleFromMeta } from './newCaseForm';

describe('recognition fills only what the user has not touched', () => {
  it('keeps an edited title and marks the other fields auto-filled; a new case type clears the cause', () => {
    const form = { ...emptyNewCaseForm, title: '我的标题', cause: { code: 'c1', name: '买卖合同纠纷' } };
    const { form: next, autoFilled } = applyRecognised(form, new Set(['title']), new Set(), {
      title: '张三诉李四',
      role: 'defendant',
      caseType: 'criminal',
    });
    expect(next).toMatchObject({ title: '我的标题', role: 'defendant', caseType: 'criminal', cause: null });
    expect([...autoFilled].sort()).toEqual(['caseType', 'role']);
  });

  it.each([
    [{ suggestedRole: 'defendant', ourParty: ' 恒远建设 ', counterparty: '张三', causeName: '建设工程合同纠纷' }, '恒远建设被诉 · 建设工程合同纠纷'],
    [{ suggestedRole: 'plaintiff', ourParty: '张三', counterparty: '李四' }, '张三诉李四'],
    [{ ourParty: '张三', suggestedTitle: ' 备用标题 ' }, '备用标题'],
    [{}, ''],
  ])('title from the service reading %j', (meta, expected) => {
    expect(titleFromMeta(meta)).toBe(expected);
  });
});

describe('createCaseFromForm', () => {
  function fakeApi(updateMatter: (id: string, body: Record<string, unknown>) => Promise<unknown>) {
    const api = {
      main: {
        createMatter: vi.fn(async () => ({ id: 'm1', title: '张三诉李四' })),
        updateMatter: vi.fn(updateMatter),
        intakeDrafts: { create: vi.fn(async () => ({ id: 'd1' })), fromChat: vi.fn(async () => ({ id: 'd2' })) },
      },
    };
    return { api, typed: api as unknown as Api };
  }
  const form = { ...emptyNewCaseForm, title: ' 张三诉李四 ', cause: { code: '9001', name: '民间借贷纠纷' } };

  it('skips a refused extra field once, keeps the matter and warns', async () => {
    const { api, typed } = fakeApi(async (_id, body) => {
      if ('court' in body) throw new ApiError({ message: '法院名称过长', status: 400, code: 'VALIDATION_FAILED', field: 'court' });
      return {};
    });
    const result = await createCaseFromForm(typed, {
      form,
      description: '张三诉李四民间借贷纠纷',
      chat: null,
      extras: async () => ({ court: 'x'.repeat(300), caseNo: '(2026)京0105民初1号' }),
    });
    expect(api.main.createMatter).toHaveBeenCalledWith({
      title: '张三诉李四', caseType: 'civil', role: 'plaintiff', causeCode: '9001', smallClaims: false, foreignRelated: false,
    });
    expect(api.main.updateMatter.mock.calls.map(([, body]) => body)).toEqual([
      { court: 'x'.repeat(300), caseNo: '(2026)京0105民初1号' },
      { caseNo: '(2026)京0105民初1号' },
    ]);
    expect(result).toEqual({ matterId: 'm1', draftId: 'd1', title: '张三诉李四', warning: '法院名称过长，已跳过该字段' });
  });

  it('creates a chat draft with a fresh idempotency key, and a failed draft only warns', async () => {
    const { api, typed } = fakeApi(async () => ({}));
    api.main.intakeDrafts.fromChat.mockRejectedValueOnce(new Error('down'));
    const result = await createCaseFromForm(typed, { form, description: '', chat: { conversationId: 'c1', selections: [1] }, extras: async () => ({}) });
    expect(api.main.updateMatter).not.toHaveBeenCalled();
    const [, body] = api.main.intakeDrafts.fromChat.mock.calls[0] as unknown as [string, { idempotencyKey: string }];
    expect(body.idempotencyKey).toMatch(/^[0-9a-f-]{36}$/);
    expect(result).toMatchObject({ matterId: 'm1', draftId: null, warning: '案情草稿创建失败' });
  });
});
