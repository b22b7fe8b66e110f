// @vitest-environment happy-dom
import { ApiError, type JsonRecord } from '@tavio/norvel-api';
import { cleanup, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderInApp } from '../../../../../testing/renderInApp';
import { eventTypesOf } from '../../procedure/eventFields';
import { CaseWorkspaceContext, type CaseWorkspaceApi } from '../../workspaceState';
import { candidateView, invalidCandidateIndex } from './intakeModel';
import { IntakePanel } from './IntakePanel';

const toasts = vi.hoisted(() => ({ success: vi.fn(), info: vi.fn(), warn: vi.fn(), error: vi.fn() }));
vi.mock('../../../../../ui/toasts/toasts', () => ({ toast: toasts }));

afterEach(() => {
  cleanup();
  document.body.replaceChildren();
  vi.clearAllMocks();
});

const track: JsonRecord = {
  events: [
    { code: 'summons_served', name: '收到传票', payloadSchema: { properties: { hearingDate: { type: 'string', title: '开庭日期' } } } },
    { code: 'case_filed', name: '立案', payloadSchema: { properties: {} } },
  ],
};
const summons = {
  itemKey: 'c1', eventCode: 'summons_served', occurredAt: '2025-04-02', payload: { hearingDate: '2025-05-10' },
  evidence: [{ quote: ' 2025年4月2日收到传票 ' }, { quote: '2025年4月2日收到传票' }], issues: [],
};
const undated = { itemKey: 'c2', eventCode: 'case_filed', occurredAt: null, payload: {}, evidence: [{ quote: '后来立案了' }], issues: ['date missing'] };
const draft = (fields: JsonRecord): JsonRecord => ({
  id: 'd1', status: 'draft', sourceType: 'manual', sourceText: '2025年4月2日收到传票。后来立案了。', createdAt: '2025-04-03T08:00:00Z',
  version: 1, extracted: null, candidates: [], ...fields,
});

async function renderPanel(intakeDrafts: Record<string, unknown>, initialDraftId: string | null = 'd1') {
  const workspace = { matterId: 'm1', initialDraftId, track, reload: vi.fn(async () => undefined), reloadSnapshot: vi.fn() };
  await renderInApp(
    <CaseWorkspaceContext.Provider value={workspace as unknown as CaseWorkspaceApi}>
      <IntakePanel />
    </CaseWorkspaceContext.Provider>,
    { api: { main: { intakeDrafts } } },
  );
  return workspace;
}

describe('candidate display', () => {
  it.each([
    ['quotes trimmed and once each, the hearing day as a fact', summons, { date: '4月2日', quotes: ['2025年4月2日收到传票'], facts: [{ label: '开庭日期', value: '2025-05-10' }], issues: [] }],
    ['issues without Chinese become one sentence; no date', undated, { date: null, issues: ['原文信息不完整，请核对后再记录'] }],
    ['Chinese issues kept as they are; unknown code named', { eventCode: '', issues: ['缺少开庭日期', 'bad'] }, { name: '未识别事件类型', issues: ['缺少开庭日期'] }],
  ])('%s', (_case, candidate, expected) => {
    expect(candidateView(candidate as JsonRecord, eventTypesOf(track))).toMatchObject(expected);
  });

  it.each([
    [new ApiError({ message: 'x', status: 422, code: 'EVIDENCE_INVALID', field: 'candidates.2.evidence' }), 2],
    [new ApiError({ message: 'x', status: 422, code: 'DRAFT_INCOMPLETE', field: 'candidates.2.occurredAt' }), null],
    [new ApiError({ message: 'x', status: 422, code: 'EVIDENCE_INVALID', field: 'evidence' }), null],
  ])('a refused preview names candidate %#', (error, index) => expect(invalidCandidateIndex(error)).toBe(index));
});

describe('intake tab', () => {
  it('reads an unread draft once on opening, marks the candidate whose evidence fails, and confirms after removing it', async () => {
    const user = userEvent.setup();
    const extract = vi.fn(async () => draft({ version: 2, extracted: { method: 'rules' }, candidates: [summons, undated] }));
    const patch = vi.fn(async (_m: string, _d: string, change: { version: number; candidates: unknown[] }) =>
      draft({ version: 3, extracted: { method: 'rules' }, candidates: change.candidates }));
    const preview = vi.fn()
      .mockRejectedValueOnce(new ApiError({ message: '原文依据无法匹配', status: 422, code: 'EVIDENCE_INVALID', field: 'candidates.1.evidence' }))
      .mockResolvedValueOnce({ version: 3, previewToken: 'p1', summary: { entries: [
        { action: 'create', title: '开庭', dueAt: '2025-05-10', note: '依据「收到传票（2025-04-02）」' },
        { action: 'update', title: '举证期限届满', dueAt: null },
      ] } });
    const confirm = vi.fn(async () => draft({ status: 'confirmed', version: 4 }));
    const workspace = await renderPanel({
      get: vi.fn(async () => draft({})), extract, patch, preview, confirm, list: vi.fn(async () => ({ records: [], total: 0 })),
    });

    expect(await screen.findByText('抽取到 2 条候选事件')).toBeTruthy();
    expect(extract).toHaveBeenCalledTimes(1);
    expect(extract).toHaveBeenCalledWith('m1', 'd1', 1);
    const second = screen.getByRole('generic', { name: '立案' });
    expect(within(second).getByText('缺日期')).toBeTruthy();

    await user.click(screen.getByRole('button', { name: '预览期限' }));
    await waitFor(() => expect(toasts.warn).toHaveBeenCalledWith('原文依据无法匹配，请删除该候选后再预览'));
    expect(within(screen.getByRole('generic', { name: '立案' })).getByText('原文依据无法匹配，请删除该候选后再预览')).toBeTruthy();

    await user.click(within(screen.getByRole('generic', { name: '立案' })).getByRole('button', { name: '删除候选' }));
    expect(patch).toHaveBeenCalledWith('m1', 'd1', { version: 2, candidates: [summons] });
    await screen.findByText('抽取到 1 条候选事件');

    await user.click(screen.getByRole('button', { name: '预览期限' }));
    expect(await screen.findByText('确认后将产生的变化 · 1 项新增期限')).toBeTruthy();
    expect(screen.getByText('5月10日 · 依据「收到传票（2025-04-02）」')).toBeTruthy();
    expect(screen.getByText('日期待定')).toBeTruthy();
    expect(screen.queryByRole('button', { name: '删除候选' })).toBeNull();

    await user.click(screen.getByRole('button', { name: '确认建档' }));
    expect(await screen.findByText('该草稿已确认')).toBeTruthy();
    expect(confirm).toHaveBeenCalledWith('m1', 'd1', { version: 3, previewToken: 'p1' });
    expect(toasts.success).toHaveBeenCalledWith('已建档 · 新增 1 项期限');
    expect(workspace.reload).toHaveBeenCalled();
    expect(workspace.reloadSnapshot).toHaveBeenCalled();
  });

  it('says when the matter\'s track is not modelled yet', async () => {
    await renderPanel({
      get: vi.fn(async () => draft({ id: 'd2' })),
      extract: vi.fn().mockRejectedValue(new ApiError({ message: '这类案件的程序线尚未建模', status: 422, code: 'TRACK_UNSUPPORTED' })),
    }, 'd2');
    expect(await screen.findByText('这条程序线服务端还没建模')).toBeTruthy();
    expect(screen.getByText('案件已创建，案情原文也已保存；等程序线上线后再回来抽取事件和期限。')).toBeTruthy();
  });

  it('lists the drafts newest first and opens one; an empty list says how drafts arrive', async () => {
    const user = userEvent.setup();
    const records = [
      draft({ id: 'old', sourceType: 'chat', status: 'discarded', createdAt: '2025-04-01T08:00:00Z' }),
      draft({ id: 'new', status: 'draft', createdAt: '2025-04-05T08:00:00Z' }),
    ];
    const get = vi.fn(async (_m: string, id: string) => draft({ id, status: 'confirmed' }));
    await renderPanel({ list: vi.fn(async () => ({ records, total: 2 })), get }, null);
    const rows = await screen.findAllByRole('button', { name: /案情原文|AI 对话导入/ });
    expect(rows.map((row) => row.textContent?.slice(0, 4))).toEqual(['案情原文', 'AI 对']);
    expect(within(rows[1]!).getByText('已放弃')).toBeTruthy();
    await user.click(rows[0]!);
    expect(await screen.findByText('该草稿已确认')).toBeTruthy();
    expect(get).toHaveBeenCalledWith('m1', 'new');

    cleanup();
    await renderPanel({ list: vi.fn(async () => ({ records: [], total: 0 })) }, null);
    expect(await screen.findByText(/还没有案情草稿/)).toBeTruthy();
  });
});
