import { describe, expect, it } from 'vitest';
import { eventTypesOf, fieldsOf, payloadEntries, payloadFrom, recordProblem, rewriteDescription } from './eventFields';
import { filterGroups, groupEvents, groupOf, quickChoices } from './eventGroups';
import { cleanExplanation, explanationSteps } from './explanation';
import { readReminderDays, statusActions } from './taskModel';

const track = {
  stages: [{ code: 'civil.first_instance' }, { code: 'civil.second_instance' }],
  events: [
    { code: 'case_filed', name: '立案', payloadSchema: { properties: { procedure: { type: 'string', enum: ['ordinary', 'simplified'], description: '适用程序：ordinary=普通程序，simplified=简易程序' } } } },
    { code: 'summons_served', name: '收到传票', payloadSchema: { properties: { hearingDate: { type: 'string', format: 'date' }, court: { type: 'string', title: '法院' } }, required: ['hearingDate'] } },
    { code: 'hearing_held', name: '开庭', payloadSchema: {} },
    { code: 'evidence_notice_received', name: '收到举证通知', payloadSchema: { properties: { evidenceDays: { type: 'integer' }, foreign: { type: 'boolean', title: '涉外' } } } },
    { code: 'first_judgment_received', name: '收到一审判决', payloadSchema: {} },
    { code: 'mediation_concluded', name: '调解结案', payloadSchema: {} },
    { code: 'complaint_submitted', name: '提交起诉状', payloadSchema: {} },
    { code: 'appeal_filed', name: '提起上诉', payloadSchema: {} },
    { code: 'preservation_ruling_received', name: '收到保全裁定', payloadSchema: {} },
    { code: 'loan_made', name: '出借', payloadSchema: {} },
    { code: 'something_else', name: '其他事', payloadSchema: {} },
  ],
};
const types = eventTypesOf(track);

describe('event-type picker', () => {
  it('groups events by code in the fixed order, keeping the track order', () => {
    expect(groupEvents(types, track).map((g) => [g.label, g.events.map((e) => e.code)])).toEqual([
      ['一审程序', ['case_filed', 'summons_served', 'hearing_held', 'evidence_notice_received', 'first_judgment_received', 'mediation_concluded', 'complaint_submitted']],
      ['二审程序', ['appeal_filed']],
      ['保全', ['preservation_ruling_received']],
      ['案件事实', ['loan_made']],
      ['其他', ['something_else']],
    ]);
    expect(groupEvents(eventTypesOf({ events: [{ code: 'x' }, { code: 'y' }] }), null).map((g) => g.label)).toEqual(['其他']);
    expect(groupOf('judgment_effective')).toBe('second_instance');
    expect(groupOf('title_effective')).toBe('enforcement');
  });

  it('offers the first six events of the current stage and none for a stage without a group', () => {
    expect(quickChoices(types, 'civil.first_instance').map((e) => e.code)).toHaveLength(6);
    expect(quickChoices(types, 'civil.closed')).toEqual([]);
  });

  it('filters every group by name or code', () => {
    const groups = filterGroups(groupEvents(types, track), '开庭');
    expect(groups.flatMap((g) => g.events.map((e) => e.name))).toEqual(['开庭']);
    expect(filterGroups(groupEvents(types, track), 'APPEAL').flatMap((g) => g.events.map((e) => e.code))).toEqual(['appeal_filed']);
  });
});

describe('record-event form', () => {
  const summons = fieldsOf(types[1]!);
  it('labels fields from title, the label table or the description, and rewrites descriptions', () => {
    expect(summons.map((f) => [f.key, f.label, f.required])).toEqual([
      ['hearingDate', '开庭日期', true],
      ['court', '法院', false],
    ]);
    expect(fieldsOf(types[0]!)[0]!.options).toEqual([
      { value: 'ordinary', label: '普通程序' },
      { value: 'simplified', label: '简易程序' },
    ]);
    expect(rewriteDescription('procedure=ordinary 时 evidenceDays 为 15')).toBe('适用程序＝普通程序 时 举证天数 为 15');
  });

  it('names the first problem and sends only what was filled', () => {
    expect(recordProblem('2026-02-30', summons, {})).toBe('请选择发生日期');
    expect(recordProblem('2026-03-02', summons, { court: '朝阳法院' })).toBe('请填写「开庭日期」');
    expect(recordProblem('2026-03-02', summons, { hearingDate: '2026-13-01' })).toBe('「开庭日期」不是有效日期');
    expect(recordProblem('2026-03-02', summons, { hearingDate: '2026-03-20' })).toBeNull();
    const evidence = fieldsOf(types[3]!);
    expect(payloadFrom(evidence, { evidenceDays: ' 15 ', foreign: false })).toEqual({ evidenceDays: 15, foreign: false });
    expect(payloadFrom(summons, { court: '  ' })).toBeUndefined();
  });

  it('shows payload entries with their labels', () => {
    expect(payloadEntries(types[0]!, { procedure: 'ordinary', note: '', court: null })).toEqual([{ label: '适用程序', value: '普通程序' }]);
    expect(payloadEntries(null, [1, 2])).toEqual([{ label: '内容', value: '[1,2]' }]);
  });
});

describe('tasks', () => {
  it('reads reminder days and offers the status actions', () => {
    expect(readReminderDays('3，1 x 0 -2')).toEqual([3, 1, 0]);
    expect(statusActions({ status: 'pending' }).map((a) => a.label)).toEqual(['办理', '忽略']);
    expect(statusActions({ status: 'cancelled' })).toEqual([]);
    expect(statusActions({ status: 'done' }).map((a) => a.label)).toEqual(['恢复']);
  });

  it('tells how a deadline came about, step by step', () => {
    const task = {
      origin: 'rule',
      dueAt: '2025-10-09',
      trace: {
        sourceEvent: { eventCode: 'first_judgment_received', occurredAt: '2025-09-18' },
        due: { kind: 'daysAfterEvent', days: 15 },
        dueAt: '2025-10-03',
        deferral: { date: '2025-10-09', fallback: false, reason: '2025-10-03 至 2025-10-08 为国庆节假期' },
        suspensions: [{ suspendedBy: { eventCode: 'hearing_held', occurredAt: '2025-09-20' }, days: 0 }],
        cancellation: { cancelledBy: { eventCode: 'appeal_filed', occurredAt: '2025-09-30' } },
      },
    };
    expect(explanationSteps(task, types)).toEqual([
      '起算事件：「收到一审判决」，发生于 9月18日',
      '自该日起算 15 天，届满日 10月3日',
      '2025-10-03 至 2025-10-08 为国庆节假期，实际到期 10月9日',
      '因「开庭」（9月20日）暂停计算，尚未恢复',
      '因「提起上诉」（9月30日）这条期限已取消',
    ]);
    expect(explanationSteps({ origin: 'manual' }, types)).toEqual(['这是手动添加的任务，没有规则推导过程', '没有设定期限']);
  });

  it('cleans the service explanation or withholds it when field names remain', () => {
    expect(cleanExplanation('该期限当前 pending（status=pending），trace 为 null')).toBe('该期限当前待办理，没有规则推导记录');
    expect(cleanExplanation('该期限 status=pending（trace=null）')).toBeNull();
  });
});
