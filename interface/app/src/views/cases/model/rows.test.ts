import type { JsonRecord } from '@tavio/norvel-api';
import { describe, expect, it } from 'vitest';
import { allRoles, avatarOf, caseRow, createRowMemo, filterCounts, filterRows, type CaseFilterKey } from './rows';
import { buildSnapshot } from '../../../frame/cases/snapshot';

const today = { y: 2026, m: 12, d: 15 };

const matters: JsonRecord[] = [
  { id: 'today', title: '张三诉李四买卖合同纠纷', caseType: 'civil', role: 'plaintiff', status: 'active', updatedAt: '6' },
  { id: 'in3', title: '恒远建设被诉', caseType: 'civil', role: 'defendant', status: 'active', updatedAt: '5' },
  { id: 'in4', title: '王五借款', caseType: 'civil', role: 'plaintiff', status: 'active', updatedAt: '4' },
  { id: 'undated', title: 'Acme 商标', caseType: 'civil', role: 'defendant', status: 'active', updatedAt: '3' },
  { id: 'overdue', title: '赵六劳动争议', caseType: 'civil', role: 'plaintiff', status: 'closed', updatedAt: '2' },
  { id: 'idle', title: '', caseType: 'criminal', role: 'plaintiff', status: 'closed', updatedAt: '1' },
];

const snapshot = buildSnapshot({
  matters,
  pendingTasks: [
    { id: 't1', matterId: 'today', title: '提交证据', dueAt: '2026-12-15T09:00:00Z' },
    { id: 't2', matterId: 'in3', title: '答辩', dueAt: '2026-12-18' },
    { id: 't3', matterId: 'in4', title: '开庭', dueAt: '2026-12-19' },
    { id: 't4', matterId: 'undated', title: '联系当事人' },
    { id: 't5', matterId: 'overdue', title: '上诉', dueAt: '2026-12-10' },
  ],
  locals: [],
  details: {
    today: { matter: { caseNo: '(2026)京0105民初889号', court: '北京市朝阳区人民法院' }, proceedings: [] },
    in3: { matter: {}, proceedings: [{ sequence: 1, caseNumber: '(2026)京0101民初1号', courtName: '北京市东城区人民法院', stage: 'civil.trial' }] },
    in4: { matter: {}, proceedings: [] },
    undated: null,
  },
  tracks: { 'civil:plaintiff': { stages: [{ code: 'civil.filing', name: '立案' }], initialStage: 'civil.filing' }, 'criminal:plaintiff': null },
});

const rows = snapshot.cases.map((item) => caseRow(item, snapshot, today));
const row = (id: string) => rows.find((r) => r.item.id === id)!;

describe('case rows', () => {
  it.each([
    // id, caseNumber, court, stage, due label, days, due soon
    ['today', '(2026)京0105民初889号', '北京市朝阳区人民法院', '立案', 'D-0', 0, true],
    ['in3', '(2026)京0101民初1号', '北京市东城区人民法院', null, 'D-3', 3, true],
    ['in4', '案号待分配', null, '立案', 'D-4', 4, false],
    ['undated', null, null, null, '待确认', null, false],
    ['overdue', null, null, '立案', '已逾期 5 天', -5, true],
    ['idle', null, null, '未建模', '', null, false],
  ])('%s: number %s, court %s, stage %s, due %s', (id, caseNumber, court, stage, label, days, soon) => {
    const r = row(id);
    expect([r.caseNumber, r.courtName, r.stageName, r.dueLabel, r.days, r.dueSoon]).toEqual([caseNumber, court, stage, label, days, soon]);
  });

  it('marks a failed detail apart from one still loading', () => {
    expect([row('undated').detailFailed, row('overdue').detailFailed]).toEqual([true, false]);
    expect(row('idle').nextTitle).toBe('暂无待办');
  });

  it('counts each filter tab before role and search', () => {
    expect(filterCounts(rows)).toEqual({ all: 6, attention: 5, dueSoon: 3, active: 4, closed: 2 });
  });

  it.each<[string, CaseFilterKey, string, string, string[]]>([
    ['all', 'all', allRoles, '', ['today', 'in3', 'in4', 'undated', 'overdue', 'idle']],
    ['undated tasks wait but are never due soon', 'dueSoon', allRoles, '', ['today', 'in3', 'overdue']],
    ['attention with a role', 'attention', '被告代理', '', ['in3', 'undated']],
    ['closed', 'closed', allRoles, '', ['overdue', 'idle']],
    ['substring of the name', 'all', allRoles, '合同纠纷', ['today']],
    ['case number, trimmed', 'all', allRoles, '  京0101 ', ['in3']],
    ['court', 'all', allRoles, '朝阳区', ['today']],
    ['search is case-sensitive', 'all', allRoles, 'acme', []],
    ['search within a tab and a role', 'active', '原告代理', '王五', ['in4']],
  ])('%s', (_name, filter, role, search, expected) => {
    expect(filterRows(rows, { filter, role, search }).map((r) => r.item.id)).toEqual(expected);
  });

  it.each([
    ['张三诉李四', '张'],
    ['Acme 商标', '商'],
    ['Acme', 'A'],
    ['', '案'],
  ])('avatar of %j is %s', (name, expected) => {
    expect(avatarOf(name)).toBe(expected);
  });

  it('hands back the rows whose inputs did not change and makes new ones for the rest', () => {
    const rowsOf = createRowMemo();
    const first = rowsOf(snapshot, today);
    const withDetail = { ...snapshot, details: { ...snapshot.details, in4: { matter: { caseNo: '(2026)京0105民初2号' }, proceedings: [] } } };
    const second = rowsOf(withDetail, today);
    expect(second.map((row, i) => row === first[i])).toEqual([true, true, false, true, true, true]);
    expect(second[2]!.caseNumber).toBe('(2026)京0105民初2号');
    // A new day counts every due date again.
    const nextDay = rowsOf(withDetail, { ...today, d: 16 });
    expect(nextDay.some((row, i) => row === second[i])).toBe(false);
    expect(nextDay[0]!.days).toBe(-1);
  });
});
