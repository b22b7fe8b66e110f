import { isApiError, type JsonRecord } from '@tavio/norvel-api';
import { shortDate } from '../../../../../frame/cases/dates';
import { eventTypeName, payloadEntries, type EventType } from '../../procedure/eventFields';

// What the intake tab shows of a draft, a candidate and a preview, apart from the screen.

export const statusLabels: Readonly<Record<string, string>> = { draft: '待确认', confirmed: '已确认', discarded: '已放弃' };
export const statusColors: Readonly<Record<string, string>> = { draft: 'brand', confirmed: 'green', discarded: 'gray' };
export const sourceLabels: Readonly<Record<string, string>> = {
  manual: '案情原文',
  chat: 'AI 对话导入',
  file: '材料识别',
  recording: '录音',
};
export const actionLabels: Readonly<Record<string, string>> = {
  create: '新增',
  createCancelled: '新增（已取消）',
  update: '更新',
  restore: '恢复',
  cancel: '取消',
};

export const INCOMPLETE_ISSUE = '原文信息不完整，请核对后再记录';
export const INVALID_EVIDENCE = '原文依据无法匹配，请删除该候选后再预览';

const str = (value: unknown): string => (typeof value === 'string' ? value : '');
const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const hasHan = (text: string): boolean => /\p{Script=Han}/u.test(text);

export interface CandidateView {
  key: string;
  name: string;
  /** Short date, or null when the candidate has none ("缺日期"). */
  date: string | null;
  facts: { label: string; value: string }[];
  quotes: string[];
  issues: string[];
}

/** A candidate as its card shows it, against the event types of the matter's track. */
export function candidateView(candidate: JsonRecord, types: readonly EventType[]): CandidateView {
  const code = str(candidate['eventCode']);
  const type = types.find((t) => t.code === code) ?? null;
  const quotes = [...new Set(list(candidate['evidence']).map((e) => str((e as JsonRecord | null)?.['quote']).trim()).filter(Boolean))];
  const given = list(candidate['issues']).map(str);
  const readable = given.filter(hasHan);
  return {
    key: str(candidate['itemKey']),
    name: code ? eventTypeName(types, code) : '未识别事件类型',
    date: shortDate(candidate['occurredAt']) || null,
    facts: payloadEntries(type, candidate['payload']),
    quotes,
    issues: readable.length > 0 ? readable : given.length > 0 ? [INCOMPLETE_ISSUE] : [],
  };
}

/** The number of deadlines a preview would create. */
export const newDeadlineCount = (preview: JsonRecord | null): number =>
  list((preview?.['summary'] as JsonRecord | undefined)?.['entries']).filter((e) => (e as JsonRecord)['action'] === 'create').length;

/** The candidate a refused preview names when its evidence does not match the account, or null. */
export function invalidCandidateIndex(error: unknown): number | null {
  if (!isApiError(error) || error.code !== 'EVIDENCE_INVALID' || typeof error.field !== 'string') return null;
  const match = /^candidates\.(\d+)\./.exec(error.field);
  return match ? Number(match[1]) : null;
}

/** Drafts newest first. */
export const newestFirst = (drafts: readonly JsonRecord[]): JsonRecord[] =>
  [...drafts].sort((a, b) => str(b['createdAt']).localeCompare(str(a['createdAt'])));
