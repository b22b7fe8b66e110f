import type { JsonRecord } from '@tavio/norvel-api';
import { shortDate } from '../../../../frame/cases/dates';
import { text } from '../../../../frame/cases/snapshot';
import { eventTypeName, type EventType } from './eventFields';

const record = (value: unknown): JsonRecord =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as JsonRecord) : {};
const dateOf = (value: unknown): string => shortDate(value) || text(value);
const count = (value: unknown): string => (typeof value === 'number' ? String(value) : text(value));

/** How a deadline came about, step by step, from its trace. */
export function explanationSteps(task: JsonRecord, types: readonly EventType[]): string[] {
  const trace = task['trace'];
  if (typeof trace !== 'object' || trace === null) {
    const first = task['origin'] === 'manual' ? '这是手动添加的任务，没有规则推导过程' : '服务端没有留下这条期限的推导记录';
    return [first, task['dueAt'] ? `到期 ${dateOf(task['dueAt'])}` : '没有设定期限'];
  }
  const t = record(trace);
  const name = (ref: unknown) => eventTypeName(types, text(record(ref)['eventCode']));
  const steps: string[] = [];
  const source = record(t['sourceEvent']);
  steps.push(`起算事件：「${name(source)}」，发生于 ${dateOf(source['occurredAt'])}`);
  const due = record(t['due']);
  const rule =
    due['kind'] === 'daysAfterEvent'
      ? `自该日起算 ${count(due['days'])} 天`
      : due['kind'] === 'monthsAfterEvent'
        ? `自该日起算 ${count(due['months'])} 个月`
        : due['kind'] === 'yearsAfterEvent'
          ? `自该日起算 ${count(due['years'])} 年`
          : due['dateField']
            ? '以事件里填写的日期为准'
            : `按事件里填写的天数（${count(due['days']) || '天数'}）起算`;
  steps.push(`${rule}，届满日 ${dateOf(t['dueAt'])}`);
  const deferral = record(t['deferral']);
  const reason = text(deferral['reason']);
  if (deferral['date'] && text(deferral['date']) !== text(t['dueAt'])) {
    steps.push(`${reason || '按规则调整'}，实际到期 ${dateOf(deferral['date'])}`);
  } else if (reason) {
    steps.push(reason);
  }
  for (const suspension of Array.isArray(t['suspensions']) ? (t['suspensions'] as unknown[]) : []) {
    const s = record(suspension);
    const by = record(s['suspendedBy']);
    const resumed = s['resumedBy'] ? record(s['resumedBy']) : null;
    steps.push(
      resumed
        ? `因「${name(by)}」（${dateOf(by['occurredAt'])}）暂停计算 ${count(s['days'])} 天，「${name(resumed)}」（${dateOf(resumed['occurredAt'])}）后恢复`
        : `因「${name(by)}」（${dateOf(by['occurredAt'])}）暂停计算，尚未恢复`,
    );
  }
  if (t['cancellation']) {
    const by = record(record(t['cancellation'])['cancelledBy']);
    steps.push(`因「${name(by)}」（${dateOf(by['occurredAt'])}）这条期限已取消`);
  }
  return steps;
}

export interface BasisLine {
  title: string;
  quote: string;
}

export function basisLines(task: JsonRecord): BasisLine[] {
  const basis = record(task['trace'])['basis'];
  return (Array.isArray(basis) ? (basis as unknown[]) : []).map((entry) => {
    const b = record(entry);
    return { title: `《${text(b['law'])}》${text(b['article'])}`, quote: text(b['quote']) };
  });
}

const STATUS_WORDS: Readonly<Record<string, string>> = {
  pending: '待办理',
  done: '已办理',
  dismissed: '已忽略',
  cancelled: '已取消',
  suspended: '已暂停',
  active: '进行中',
};
const CJK = '\\u3400-\\u9fff\\uf900-\\ufaff';
const MARKS = '，。；：、（）';

/** The service's explanation made readable, or null when internal names remain in it. */
export function cleanExplanation(raw: string): string | null {
  let s = raw.replace(/[（(]\s*[A-Za-z_][A-Za-z0-9_]*\s*=\s*[A-Za-z0-9_]+\s*[）)]/g, '');
  s = s.replace(/\b(pending|done|dismissed|cancelled|suspended|active)\b/g, (word) => STATUS_WORDS[word] ?? word);
  s = s.replace(/trace\s*(?:为|是|=)\s*(?:null|空)/g, '没有规则推导记录');
  s = s.replace(/dueAt\s*(?:为|是|=)\s*(?:null|空)/g, '没有设定期限');
  s = s.replace(/\b(?:null|undefined)\b/g, '空');
  s = s.replace(new RegExp(`\\s+(?=[${CJK}${MARKS}])`, 'g'), '').replace(new RegExp(`(?<=[${CJK}${MARKS}])\\s+`, 'g'), '');
  s = s.replace(/\s+/g, ' ').replace(/ +(?=[，。；：、）])/g, '').replace(/，{2,}/g, '，').trim();
  return /[A-Za-z_]{2,}/.test(s) ? null : s;
}
