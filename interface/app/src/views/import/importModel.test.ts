import type { Api } from '@tavio/norvel-api';
import { describe, expect, it, vi } from 'vitest';
import type { CaseListItem } from '../../frame';
import type { CaseCandidate, LocalCase, ScanResult } from '../../host';
import { completionText, createCases } from './createCases';
import { matchableMatters, reviewCounts, selectAllState, toggleAll } from './importModel';

function candidate(id: string, fields: Partial<CaseCandidate> = {}): CaseCandidate {
  return {
    id,
    sourcePath: `/案件/${id}`,
    folderName: id,
    suggestedName: `案件${id}`,
    caseNumber: null,
    role: '原告代理',
    stage: '一审',
    fileCount: 3,
    totalBytes: 2048,
    latestModified: null,
    confidence: 80,
    status: 'ready',
    selected: true,
    sampleFiles: [],
    reasons: [],
    ...fields,
  };
}

function matter(matterId: string, name: string, localId: string | null = null): CaseListItem {
  return {
    id: matterId, matterId, localId, name, caseType: 'civil', role: 'plaintiff', status: 'active', updatedAt: '',
    roleLabel: '原告代理', sourcePath: null, fileCount: null, latestModified: null,
  };
}

function row(c: CaseCandidate, fields: Partial<LocalCase> = {}): LocalCase {
  return {
    id: c.id, name: c.suggestedName, role: c.role, stage: c.stage, sourcePath: c.sourcePath, fileCount: c.fileCount,
    latestModified: null, createdAt: 1, cloudCaseId: null, syncStatus: 'pending', ...fields,
  };
}

const scanOf = (candidates: CaseCandidate[]): ScanResult => ({ rootPath: '/案件', scannedFolders: 3, scannedFiles: 9, elapsedMs: 618, candidates });

describe('review counts', () => {
  const matchable = matchableMatters([matter('m1', ' 甲诉乙 '), matter('m2', '丙案', 'local-2'), matter('m3', '甲诉乙')]);

  it('matches unlinked matters by trimmed name, the later of two winning, and never a matter with a folder', () => {
    expect(matchable.get('甲诉乙')?.matterId).toBe('m3');
    expect(matchable.has('丙案')).toBe(false);
  });

  it.each([
    ['a linked candidate needs no role', [candidate('a', { suggestedName: '甲诉乙 ', role: '待确认' })], {}, { selected: 1, missingRole: 0, unnamed: 0 }],
    ['unticking the link makes it need one', [candidate('a', { suggestedName: '甲诉乙', role: '待确认' })], { a: false }, { selected: 1, missingRole: 1, unnamed: 0 }],
    [
      'two unmatched 待确认 count twice; unselected ones not at all',
      [candidate('a', { role: '待确认' }), candidate('b', { role: '待确认' }), candidate('c', { role: '其他', selected: false })],
      {},
      { selected: 2, missingRole: 2, unnamed: 0 },
    ],
    ['a cleared name is counted', [candidate('a', { suggestedName: '  ' })], {}, { selected: 1, missingRole: 0, unnamed: 1 }],
  ])('%s', (_name, candidates, choices, expected) => {
    expect(reviewCounts(candidates, matchable, choices)).toEqual(expected);
  });

  it('select-all ticks every candidate unless all are, then clears them', () => {
    const mixed = scanOf([candidate('a'), candidate('b', { selected: false })]);
    expect(selectAllState(mixed.candidates)).toBe('some');
    const all = toggleAll(mixed);
    expect(selectAllState(all.candidates)).toBe('all');
    expect(selectAllState(toggleAll(all).candidates)).toBe('none');
    expect(selectAllState([])).toBe('none');
  });
});

describe('creating cases', () => {
  function setup(rows: (candidates: CaseCandidate[]) => LocalCase[], createMatter = vi.fn(async (body: { title: string }) => ({ id: `new-${body.title}` }))) {
    const local = {
      createLocalCases: vi.fn(async (candidates: CaseCandidate[]) => ({ created: 0, updated: 0, skipped: 1, cases: rows(candidates) })),
      bindCloudCase: vi.fn(async () => undefined),
      deleteLocalCase: vi.fn(async () => undefined),
    };
    const updateMatter = vi.fn(async (_id: string, body: { caseNo?: string }) => {
      if (body.caseNo === 'bad') throw new Error('no');
      return {};
    });
    const api = { main: { createMatter, updateMatter } } as unknown as Api;
    return { local, api, createMatter, updateMatter };
  }

  it('keeps live bindings, links same-name matters, creates the rest with their case numbers, and reports each', async () => {
    const kept = candidate('kept');
    const stale = candidate('stale', { role: '刑事辩护' });
    const linked = candidate('linked', { suggestedName: '甲诉乙', role: '待确认' });
    const fresh = candidate('fresh', { caseNumber: '(2024)京0105民初1号' });
    const badNo = candidate('badno', { caseNumber: 'bad' });
    const noRole = candidate('norole', { role: '待确认' });
    const old = candidate('old', { role: '待确认' });
    const skipped = candidate('skipped', { selected: false });
    const { local, api, createMatter, updateMatter } = setup(() => [
      row(kept, { cloudCaseId: 'm-live' }),
      row(stale, { cloudCaseId: 'm-gone' }),
      row(linked),
      row(fresh),
      row(badNo),
      row(noRole),
      // Registered long ago without a matter: its own id, so it is not taken back.
      row(old, { id: 'older-registration' }),
    ]);
    const cases = [matter('m-live', '旧案', 'x'), matter('m-same', '甲诉乙')];
    const scan = scanOf([kept, stale, linked, fresh, badNo, noRole, old, skipped]);

    const { commit, summary } = await createCases(api, local, scan, matchableMatters(cases), {}, cases);

    expect(local.createLocalCases).toHaveBeenCalledWith(scan.candidates);
    expect(local.bindCloudCase.mock.calls).toEqual([
      ['stale', 'new-案件stale'],
      ['linked', 'm-same'],
      ['fresh', 'new-案件fresh'],
      ['badno', 'new-案件badno'],
    ]);
    expect(createMatter.mock.calls.map(([body]) => body)).toEqual([
      expect.objectContaining({ title: '案件stale', caseType: 'criminal', role: 'defendant' }),
      expect.objectContaining({ title: '案件fresh', caseType: 'civil', role: 'plaintiff' }),
      expect.objectContaining({ title: '案件badno' }),
    ]);
    expect(updateMatter.mock.calls).toEqual([
      ['new-案件fresh', { caseNo: '(2024)京0105民初1号' }],
      ['new-案件badno', { caseNo: 'bad' }],
    ]);
    expect(summary).toEqual({
      created: 3,
      linked: 1,
      kept: 1,
      caseNoFailed: ['案件badno'],
      failed: [
        { name: '案件norole', message: '角色还没选，不能创建云端案件' },
        { name: '案件old', message: '角色还没选，不能创建云端案件' },
      ],
    });
    expect(local.deleteLocalCase.mock.calls).toEqual([['norole']]);
    expect(completionText(commit, summary)).toBe(
      '新建 3 个云端案件，1 个关联到已有案件，1 个此前已关联，跳过 1 个目录。案件名、类型与角色已在云端，待办、期限与问答即刻可用；源文件仍保留在原位置，不会上传。',
    );
  });

  it('takes back the registration of a folder whose matter the service refused', async () => {
    const one = candidate('one');
    const refuse = vi.fn(async () => {
      throw new Error('云端不可用');
    });
    const { local, api } = setup(() => [row(one)], refuse);
    const { summary } = await createCases(api, local, scanOf([one]), new Map(), {}, []);
    expect(summary.failed).toEqual([{ name: '案件one', message: '云端不可用' }]);
    expect(local.deleteLocalCase).toHaveBeenCalledWith('one');
    expect(completionText({ created: 0, updated: 0, skipped: 0, cases: [] }, summary)).toBe('源文件仍保留在原位置，不会上传。');
  });
});
