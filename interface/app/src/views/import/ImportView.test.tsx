// @vitest-environment happy-dom
import type { JsonRecord } from '@tavio/norvel-api';
import { cleanup, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { emptySnapshot } from '../../frame';
import type { CaseCandidate, ImportCommitResult, ScanResult } from '../../host';
import { renderInApp } from '../../testing/renderInApp';
import { ImportView } from './ImportView';

afterEach(() => {
  cleanup();
  document.body.replaceChildren();
});

function candidate(id: string, fields: Partial<CaseCandidate>): CaseCandidate {
  return {
    id, sourcePath: `/home/li/案件/${id}`, folderName: id, suggestedName: id, caseNumber: null, role: '原告代理', stage: '一审',
    fileCount: 12, totalBytes: 3 * 1024 * 1024, latestModified: null, confidence: 90, status: 'ready', selected: true,
    sampleFiles: ['起诉状.docx'], reasons: ['文件夹名含“诉”'], ...fields,
  };
}

const scan: ScanResult = {
  rootPath: '/home/li/案件',
  scannedFolders: 5,
  scannedFiles: 30,
  elapsedMs: 1240,
  candidates: [
    candidate('甲公司诉乙公司买卖合同纠纷', { caseNumber: '(2024)沪0105民初1号' }),
    candidate('2023-刑事-赵六涉嫌诈骗罪辩护', { role: '待确认', status: 'review', confidence: 61, reasons: ['文件夹名含罪名'] }),
    candidate('所内模板', { status: 'excluded', selected: false, confidence: 28 }),
  ],
};

async function renderImport(local: Record<string, unknown>, createMatter = vi.fn(async (body: JsonRecord) => ({ id: `m-${String(body.title)}` }))) {
  const navigate = vi.fn();
  const reloadSnapshot = vi.fn(async () => emptySnapshot);
  await renderInApp(<ImportView />, {
    api: { main: { createMatter, updateMatter: vi.fn(async () => ({})) } },
    local: { kind: 'desktop', ...local },
    frame: { navigate, reloadSnapshot },
  });
  return { navigate, reloadSnapshot, createMatter };
}

const scanButton = () => screen.getByRole('button', { name: '选择文件夹并扫描' });

describe('import view', () => {
  it.each([
    ['a host failure as text', '请选择一个文件夹，而不是单个文件。'],
    ['an error object', new Error('不能使用系统文件夹：/etc')],
  ])('shows the scan failure (%s) on the start page and registers nothing', async (_kind, failure) => {
    const user = userEvent.setup();
    const createLocalCases = vi.fn();
    await renderImport({ scanCaseRoot: vi.fn().mockRejectedValue(failure), createLocalCases });
    await user.click(scanButton());
    expect((await screen.findByRole('alert')).textContent).toBe(failure instanceof Error ? failure.message : failure);
    expect(scanButton()).toBeTruthy();
    expect(createLocalCases).not.toHaveBeenCalled();
  });

  it('reviews, needs a role before creating, creates the matters and shows the cases', async () => {
    const user = userEvent.setup();
    const scanCaseRoot = vi.fn().mockResolvedValueOnce(scan).mockResolvedValueOnce(null);
    const createLocalCases = vi.fn(async (candidates: CaseCandidate[]): Promise<ImportCommitResult> => ({
      created: 2,
      updated: 0,
      skipped: 1,
      cases: candidates.filter((c) => c.selected).map((c) => ({
        id: c.id, name: c.suggestedName, role: c.role, stage: c.stage, sourcePath: c.sourcePath, fileCount: c.fileCount,
        latestModified: null, createdAt: 1, cloudCaseId: null, syncStatus: 'pending',
      })),
    }));
    const bindCloudCase = vi.fn(async () => undefined);
    const { navigate, reloadSnapshot, createMatter } = await renderImport({ scanCaseRoot, createLocalCases, bindCloudCase });

    await user.click(scanButton());
    const table = await screen.findByRole('table', { name: '案件候选' });
    expect(within(table).getAllByTestId('import-status').map((badge) => badge.textContent)).toEqual(['可创建 · 90%', '待确认 · 61%', '建议排除 · 28%']);
    expect(within(table).getAllByText('3.0 MB')).toHaveLength(3);
    expect(screen.getByText('共扫描 30 份文件 · 耗时 1.2 秒')).toBeTruthy();
    expect(screen.getByText('(2024)沪0105民初1号 · 一审')).toBeTruthy();
    expect(screen.getByTestId('import-hint').textContent).toBe('1 个案件还没选代理角色');
    const create = () => screen.getByRole('button', { name: /确认并创建/ });
    expect(create().textContent).toBe('确认并创建 2 个案件');
    expect((create() as HTMLButtonElement).disabled).toBe(true);

    // A cancelled rescan keeps the table and its edits.
    const names = within(table).getAllByRole('textbox', { name: '案件名称' });
    await user.clear(names[1]!);
    await user.type(names[1]!, '赵六诈骗案');
    await user.click(screen.getByRole('button', { name: '重新选择' }));
    await screen.findByRole('table', { name: '案件候选' });
    expect((screen.getAllByRole('textbox', { name: '案件名称' })[1] as HTMLInputElement).value).toBe('赵六诈骗案');

    await user.click(screen.getByLabelText('赵六诈骗案的代理角色', { selector: 'input' }));
    await user.click(await screen.findByRole('option', { name: '刑事辩护' }));
    expect((create() as HTMLButtonElement).disabled).toBe(false);
    await user.click(create());

    const done = await screen.findByTestId('import-complete');
    expect(done.textContent).toBe('新建 2 个云端案件，跳过 1 个目录。案件名、类型与角色已在云端，待办、期限与问答即刻可用；源文件仍保留在原位置，不会上传。');
    const sent = createLocalCases.mock.calls[0]![0];
    expect(sent.map((c) => [c.suggestedName, c.role, c.selected])).toEqual([
      ['甲公司诉乙公司买卖合同纠纷', '原告代理', true],
      ['赵六诈骗案', '刑事辩护', true],
      ['所内模板', '原告代理', false],
    ]);
    expect(createMatter.mock.calls.map(([body]) => [body.title, body.caseType])).toEqual([
      ['甲公司诉乙公司买卖合同纠纷', 'civil'],
      ['赵六诈骗案', 'criminal'],
    ]);
    expect(bindCloudCase).toHaveBeenCalledTimes(2);

    await user.click(screen.getByRole('button', { name: '查看案件' }));
    await waitFor(() => expect(navigate).toHaveBeenCalledWith('cases'));
    expect(reloadSnapshot).toHaveBeenCalledTimes(2);
  });

  it('shows a refused registration in the action bar and stays on the review', async () => {
    const user = userEvent.setup();
    await renderImport({
      scanCaseRoot: vi.fn().mockResolvedValue({ ...scan, candidates: [scan.candidates[0]!] }),
      createLocalCases: vi.fn().mockRejectedValue('案件文件夹范围过大，请选择具体的案件目录'),
    });
    await user.click(scanButton());
    await user.click(await screen.findByRole('button', { name: '确认并创建 1 个案件' }));
    expect((await screen.findByRole('alert')).textContent).toBe('案件文件夹范围过大，请选择具体的案件目录');
    expect(screen.getByRole('table', { name: '案件候选' })).toBeTruthy();
  });
});
