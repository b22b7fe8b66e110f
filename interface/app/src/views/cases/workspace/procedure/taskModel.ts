import type { JsonRecord } from '@tavio/norvel-api';
import { dayCount, shortDate } from '../../../../frame/cases/dates';
import { preservationPrefix, text } from '../../../../frame/cases/snapshot';

export const TASK_KIND_LABELS: Readonly<Record<string, string>> = { deadline: '期限', estimate: '预估', checklist: '清单' };
export const TASK_STATUS_LABELS: Readonly<Record<string, string>> = {
  pending: '待办理',
  done: '已办理',
  dismissed: '已忽略',
  cancelled: '已取消',
};

export const kindLabel = (task: JsonRecord): string => TASK_KIND_LABELS[text(task['kind'])] ?? text(task['kind']);
export const statusLabel = (task: JsonRecord): string => TASK_STATUS_LABELS[text(task['status'])] ?? text(task['status']);

/** "待确认", "已逾期 N 天", "今天到期" or "还剩 N 天". */
export function longDueLabel(days: number | null): string {
  if (days === null) return '待确认';
  if (days < 0) return `已逾期 ${-days} 天`;
  return days === 0 ? '今天到期' : `还剩 ${days} 天`;
}

export interface TaskLine {
  text: string;
  urgent: boolean;
  overdue: boolean;
}

/** The line under a task's title: due date, day label, status, suspension. */
export function taskLine(task: JsonRecord): TaskLine {
  const pending = task['status'] === 'pending';
  const days = dayCount(task['dueAt']);
  let line = shortDate(task['dueAt']) || '日期待定';
  if (pending) line += ` · ${longDueLabel(days)}`;
  line += ` · ${statusLabel(task)}`;
  if (task['suspended'] === true) line += ' · 已中止';
  return { text: line, urgent: pending && days !== null && days <= 3, overdue: pending && days !== null && days < 0 };
}

/** The earliest pending reminder of the task, as its date-time + " 提醒", else "无提醒". */
export function reminderLine(task: JsonRecord, reminders: readonly JsonRecord[]): string {
  const fireAt = reminders
    .filter((r) => r['taskId'] === task['id'] && r['status'] === 'pending')
    .map((r) => text(r['fireAt']))
    .sort()[0];
  if (!fireAt) return '无提醒';
  return `${fireAt.slice(0, 10)} ${fireAt.slice(11, 16)} 提醒`;
}

export const isManual = (task: JsonRecord): boolean => task['origin'] === 'manual';
export const isPreservation = (task: JsonRecord): boolean =>
  task['kind'] === 'deadline' && isManual(task) && text(task['title']).startsWith(preservationPrefix);
export const preservationMeasure = (task: JsonRecord): string => text(task['title']).slice(preservationPrefix.length).trim();

/** The badge of a task: its kind, "手动 · " first for manual tasks. */
export const kindBadge = (task: JsonRecord): string => (isManual(task) ? `手动 · ${kindLabel(task)}` : kindLabel(task));

export interface StatusAction {
  label: string;
  status: string;
}

/** pending → 办理 / 忽略; done or dismissed → 恢复; cancelled → none. */
export function statusActions(task: JsonRecord): StatusAction[] {
  switch (task['status']) {
    case 'pending':
      return [
        { label: '办理', status: 'done' },
        { label: '忽略', status: 'dismissed' },
      ];
    case 'done':
    case 'dismissed':
      return [{ label: '恢复', status: 'pending' }];
    default:
      return [];
  }
}

/** Reminder days typed as "3，1 x 0 -2": the non-negative whole numbers (3, 1, 0). */
export function readReminderDays(input: string): number[] {
  return input
    .split(/[,，\s]+/)
    .filter((piece) => /^\d+$/.test(piece))
    .map(Number);
}

/** The first basis entry of a task's trace, "民事诉讼法 第一百七十一条第一款", or null. */
export function firstBasis(task: JsonRecord): string | null {
  const trace = task['trace'];
  const basis = typeof trace === 'object' && trace !== null ? (trace as JsonRecord)['basis'] : null;
  const first = Array.isArray(basis) ? (basis[0] as JsonRecord | undefined) : undefined;
  return first ? `${text(first['law'])} ${text(first['article']).trim()}` : null;
}
