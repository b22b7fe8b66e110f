import type { JsonRecord } from '@tavio/norvel-api';
import type { EventType } from './eventFields';

export type EventGroupKey =
  | 'pre_litigation'
  | 'first_instance'
  | 'second_instance'
  | 'arbitration'
  | 'enforcement'
  | 'preservation'
  | 'facts'
  | 'other';

const ORDER: readonly EventGroupKey[] = [
  'pre_litigation',
  'first_instance',
  'second_instance',
  'arbitration',
  'enforcement',
  'preservation',
  'facts',
  'other',
];

type Pattern = { prefix: string } | { exact: string };
const p = (prefix: string): Pattern => ({ prefix });
const x = (exact: string): Pattern => ({ exact });

// The first group whose pattern matches an event code takes it.
const PATTERNS: readonly [EventGroupKey, readonly Pattern[]][] = [
  ['preservation', [p('preservation_')]],
  ['pre_litigation', [p('administrative_act_known'), p('reconsideration_')]],
  ['arbitration', [p('arbitration_'), p('hearing_notice_'), p('evidence_deadline_'), p('award_')]],
  ['enforcement', [p('enforcement_'), p('execution_'), x('title_effective'), p('third_party_objection_')]],
  ['second_instance', [p('appeal_'), p('second_instance_'), p('second_judgment_'), x('judgment_effective'), p('final_judgment_')]],
  [
    'first_instance',
    [
      x('case_docketed'),
      x('case_filed'),
      p('complaint_'),
      p('summons_'),
      p('evidence_notice_'),
      p('jurisdiction_'),
      p('first_judgment_'),
      p('appealable_'),
      p('mediation_'),
      p('hearing_'),
      p('trial_'),
    ],
  ],
  [
    'facts',
    [p('loan_'), p('interest_'), p('repayment_'), p('collection_'), p('contract_'), p('breach_'), p('damage_'), p('payment_'), p('agreement_'), p('fact_')],
  ],
];

export function groupOf(code: string): EventGroupKey {
  for (const [group, patterns] of PATTERNS) {
    if (patterns.some((pattern) => ('exact' in pattern ? code === pattern.exact : code.startsWith(pattern.prefix)))) return group;
  }
  return 'other';
}

const lastSegment = (code: string): string => code.slice(code.lastIndexOf('.') + 1);

function stageCodes(track: JsonRecord | null | undefined): string[] {
  const stages = Array.isArray(track?.['stages']) ? (track['stages'] as unknown[]) : [];
  return stages.map((s) => (typeof s === 'object' && s !== null ? String((s as JsonRecord)['code'] ?? '') : ''));
}

export function groupLabel(group: EventGroupKey, track: JsonRecord | null | undefined): string {
  switch (group) {
    case 'pre_litigation':
      return '起诉前';
    case 'first_instance': {
      const segments = stageCodes(track).map(lastSegment);
      if (segments.includes('first_instance')) return '一审程序';
      return segments.includes('trial') ? '审判程序' : '诉讼程序';
    }
    case 'second_instance':
      return '二审程序';
    case 'arbitration':
      return '仲裁程序';
    case 'enforcement':
      return '执行程序';
    case 'preservation':
      return '保全';
    case 'facts':
      return '案件事实';
    case 'other':
      return '其他';
  }
}

export interface EventGroup {
  key: EventGroupKey;
  label: string;
  events: EventType[];
}

/** The non-empty groups in display order, each keeping the track's order. */
export function groupEvents(types: readonly EventType[], track: JsonRecord | null | undefined): EventGroup[] {
  return ORDER.map((key) => ({ key, label: groupLabel(key, track), events: types.filter((type) => groupOf(type.code) === key) })).filter(
    (group) => group.events.length > 0,
  );
}

const STAGE_GROUPS: Readonly<Record<string, EventGroupKey>> = {
  first_instance: 'first_instance',
  trial: 'first_instance',
  second_instance: 'second_instance',
  proceeding: 'arbitration',
  enforcement: 'enforcement',
  execution: 'enforcement',
  pending: 'enforcement',
};

/** Up to six events of the current stage's group, offered as quick choices. */
export function quickChoices(types: readonly EventType[], stageCode: string): EventType[] {
  const group = STAGE_GROUPS[lastSegment(stageCode)];
  if (!group) return [];
  return types.filter((type) => groupOf(type.code) === group).slice(0, 6);
}

/** Groups filtered to events whose name or code contains the text (case-insensitive). */
export function filterGroups(groups: readonly EventGroup[], text: string): EventGroup[] {
  const needle = text.trim().toLowerCase();
  if (!needle) return [...groups];
  return groups
    .map((group) => ({
      ...group,
      events: group.events.filter((type) => type.name.toLowerCase().includes(needle) || type.code.toLowerCase().includes(needle)),
    }))
    .filter((group) => group.events.length > 0);
}
