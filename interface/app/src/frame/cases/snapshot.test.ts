import { ApiError, type Api, type JsonRecord } from '@tavio/norvel-api';
import { describe, expect, it, vi } from 'vitest';
import type { LocalCase } from '../../host/localRecords';
import { createSnapshotLoader } from './loadSnapshot';
import { buildSnapshot, currentProceeding, stageLabelOf, type CaseSnapshot } from './snapshot';

const today = { y: 2026, m: 12, d: 15 };

function local(id: string, cloudCaseId: string | null, extra: Partial<LocalCase> = {}): LocalCase {
  return {
    id,
    name: `folder ${id}`,
    role: '原告代理',
    stage: '',
    sourcePath: `/cases/${id}`,
    fileCount: 7,
    latestModified: 1_765_000_000,
    createdAt: 0,
    cloudCaseId,
    syncStatus: cloudCaseId ? 'synced' : 'pending',
    ...extra,
  };
}

const matter = (id: string, updatedAt: string, extra: JsonRecord = {}): JsonRecord => ({
  id,
  title: `案件 ${id}`,
  caseType: 'civil',
  role: 'plaintiff',
  status: 'active',
  updatedAt,
  ...extra,
});

const task = (id: string, matterId: string, dueAt: string | null, extra: JsonRecord = {}): JsonRecord => ({
  id,
  matterId,
  title: `任务 ${id}`,
  status: 'pending',
  kind: 'checklist',
  origin: 'derived',
  ...(dueAt ? { dueAt } : {}),
  ...extra,
});

describe('case snapshot merge', () => {
  it('joins each matter with the registration bound to it, newest change first; unbound registrations wait apart', () => {
    const snapshot = buildSnapshot({
      matters: [matter('a', '2026-12-01T08:00:00Z'), matter('b', '2026-12-10T08:00:00Z', { role: 'defendant' }), { title: 'no id' }],
      pendingTasks: [],
      locals: [local('L1', 'a'), local('L2', null), local('L3', 'gone')],
      details: {},
      tracks: {},
    });
    expect(snapshot.cases.map((c) => [c.id, c.localId, c.roleLabel, c.sourcePath, c.fileCount])).toEqual([
      ['b', null, '被告代理', null, null],
      ['a', 'L1', '原告代理', '/cases/L1', 7],
    ]);
    expect(snapshot.cases[1]!.latestModified).toBe(new Date(1_765_000_000_000).toISOString());
    expect(snapshot.pendingLocals.map((l) => l.id)).toEqual(['L2']);
  });

  it('takes the first pending task in due order per matter, undated ones last', () => {
    const snapshot = buildSnapshot({
      matters: [matter('a', '1'), matter('b', '2'), matter('c', '3')],
      pendingTasks: [
        task('undated-a', 'a', null),
        task('late-a', 'a', '2026-12-20'),
        task('early-a', 'a', '2026-12-18'),
        task('undated-b1', 'b', null),
        task('undated-b2', 'b', null),
      ],
      locals: [],
      details: {},
      tracks: {},
    });
    expect(Object.fromEntries(Object.entries(snapshot.nextByMatter).map(([k, v]) => [k, v.id]))).toEqual({ a: 'early-a', b: 'undated-b1' });
  });

  it.each([
    ['overdue yesterday', '2026-12-14', 'overdue', -1],
    ['urgent in 7 days', '2026-12-22', 'urgent', 7],
    ['warn in 30 days', '2027-01-14', 'warn', 30],
    ['no alert in 31 days', '2027-01-15', null, null],
  ])('preservation deadline %s', (_name, dueAt, level, days) => {
    const snapshot = buildSnapshot(
      {
        matters: [matter('a', '1')],
        pendingTasks: [task('p', 'a', dueAt, { kind: 'deadline', origin: 'manual', title: '【保全】冻结' })],
        locals: [],
        details: {},
        tracks: {},
      },
      today,
    );
    const alert = snapshot.preservationByMatter.a;
    expect(alert ? [alert.level, alert.days] : [null, null]).toEqual([level, days]);
  });

  it('chooses the most urgent preservation alert and ignores derived deadlines with the same title', () => {
    const snapshot = buildSnapshot(
      {
        matters: [matter('a', '1')],
        pendingTasks: [
          task('warn', 'a', '2027-01-01', { kind: 'deadline', origin: 'manual', title: '【保全】查封' }),
          task('derived', 'a', '2026-12-01', { kind: 'deadline', origin: 'derived', title: '【保全】扣押' }),
          task('urgent', 'a', '2026-12-16', { kind: 'deadline', origin: 'manual', title: '【保全】冻结' }),
        ],
        locals: [],
        details: {},
        tracks: {},
      },
      today,
    );
    expect(snapshot.preservationByMatter.a?.task.id).toBe('urgent');
  });

  it('reads the current proceeding and the stage label', () => {
    const track = { name: '民事一审', initialStage: 'civil.filing', stages: [{ code: 'civil.filing', name: '立案' }, { code: 'civil.trial', name: '庭审' }] };
    const detail = { proceedings: [{ sequence: 1, stage: 'civil.filing' }, { sequence: 2, stage: 'civil.trial', caseNumber: 'x' }, { sequence: 2, stage: 'other' }] };
    expect(currentProceeding(detail)?.caseNumber).toBe('x');
    expect(currentProceeding({ proceedings: [] })).toBeNull();
    expect(stageLabelOf(track, currentProceeding(detail)).label).toBe('庭审');
    expect(stageLabelOf(track, null).label).toBe('立案');
    expect(stageLabelOf(track, { stage: 'civil.unknown' }).label).toBe('civil.unknown');
    expect(stageLabelOf(null, { stage: 'civil.trial' }).label).toBe('未建模');
    expect(stageLabelOf({ stages: [] }, null).label).toBe('未建模');
  });
});

describe('snapshot loader', () => {
  function fakeApi(options: { matterCount: number; failDetail?: string; trackList?: JsonRecord[] }) {
    const matters = Array.from({ length: options.matterCount }, (_, i) => matter(`m${i}`, `2026-01-01T00:00:${String(i % 60).padStart(2, '0')}Z`));
    const listMatters = vi.fn(async (query: { current: number; pageSize: number }) => ({
      records: matters.slice((query.current - 1) * query.pageSize, query.current * query.pageSize),
      total: matters.length,
    }));
    const track = vi.fn(async (caseType: string, role: string) => {
      if (caseType === 'criminal' && role === 'plaintiff') throw new ApiError({ message: 'no', status: 404, code: 'NOT_FOUND' });
      return { name: `${caseType}:${role}`, stages: [] };
    });
    const api = {
      main: {
        listMatters,
        listTasks: vi.fn(async () => ({ records: [], total: 0 })),
        getMatter: vi.fn(async (id: string) => {
          if (id === options.failDetail) throw new Error('down');
          return { matter: { id }, proceedings: [] };
        }),
        listTracks: vi.fn(async () => options.trackList ?? []),
        track,
      },
    } as unknown as Api;
    return { api, listMatters, track };
  }

  it('reads at most five pages of 100, keeps a failed detail as null, and falls back to the four default tracks', async () => {
    const { api, listMatters, track } = fakeApi({ matterCount: 730, failDetail: 'm3' });
    const load = createSnapshotLoader({ api, listLocalCases: async () => { throw new Error('no host'); } });
    const snapshot = await load();
    expect(listMatters.mock.calls.map(([q]) => q.current)).toEqual([1, 2, 3, 4, 5]);
    expect(snapshot.cases).toHaveLength(500);
    expect(snapshot.details.m3).toBeNull();
    expect(snapshot.details.m4).toEqual({ matter: { id: 'm4' }, proceedings: [] });
    expect(snapshot.tracks).toEqual({
      'civil:plaintiff': { name: 'civil:plaintiff', stages: [] },
      'civil:defendant': { name: 'civil:defendant', stages: [] },
      'criminal:plaintiff': null,
      'criminal:defendant': { name: 'criminal:defendant', stages: [] },
    });
    await load();
    expect(track).toHaveBeenCalledTimes(4);
  });

  it('shows the first page before the rest, fills details in newest first, and ends with every detail', async () => {
    const { api } = fakeApi({ matterCount: 250, failDetail: 'm3' });
    const partials: CaseSnapshot[] = [];
    const load = createSnapshotLoader({ api, listLocalCases: async () => [] });
    const final = await load({ onPartial: (snapshot) => partials.push(snapshot) });
    expect(partials[0]!.cases).toHaveLength(100);
    expect(partials[0]!.details).toEqual({});
    expect(partials[1]!.cases).toHaveLength(250);
    const asked = vi.mocked(api.main.getMatter).mock.calls.map(([id]) => id);
    expect(asked).toEqual(final.cases.map((item) => item.matterId));
    expect(Object.keys(final.details)).toHaveLength(250);
    expect(final.details.m3).toBeNull();
  });

  it.each([
    ['a loaded detail stands in until the fresh one arrives', { id: 'old' }, { id: 'old' }],
    ['a failed detail is shown loading again, not failed', null, undefined],
  ])('on a reload the rows wait for every page; %s', async (_name, earlierDetail, shownDetail) => {
    const { api } = fakeApi({ matterCount: 150 });
    const load = createSnapshotLoader({ api, listLocalCases: async () => [] });
    const earlier = await load();
    const partials: CaseSnapshot[] = [];
    await load({ earlier: { ...earlier, details: { ...earlier.details, m0: earlierDetail } }, onPartial: (s) => partials.push(s) });
    expect(partials[0]!.cases).toHaveLength(150);
    expect(partials[0]!.details.m0).toEqual(shownDetail);
  });

  it('stops asking for details and sending partial snapshots once a newer load takes over', async () => {
    const { api } = fakeApi({ matterCount: 100 });
    const controller = new AbortController();
    const partials: CaseSnapshot[] = [];
    const load = createSnapshotLoader({ api, listLocalCases: async () => [] });
    await load({
      signal: controller.signal,
      onPartial: (snapshot) => {
        partials.push(snapshot);
        controller.abort();
      },
    });
    expect(partials).toHaveLength(1);
    expect(api.main.getMatter).not.toHaveBeenCalled();
  });
});
