import type { SseEvent } from './eventStream.ts';

export const CONVERSATION_STAGES = ['triage', 'retrieval', 'reason', 'answer', 'repair'] as const;
export type ConversationStage = (typeof CONVERSATION_STAGES)[number];

export const RUN_STATUSES = ['accepted', 'running', 'completed', 'failed', 'stopped', 'superseded'] as const;
export type RunStatus = (typeof RUN_STATUSES)[number];

export const ANSWER_VALIDATIONS = ['provisional', 'verified', 'failed'] as const;
export type AnswerValidation = (typeof ANSWER_VALIDATIONS)[number];

/** "accepted" and "running" are active; every other status is terminal. */
export function isActiveRunStatus(status: unknown): boolean {
  return status === 'accepted' || status === 'running';
}

/** The final form of an assistant answer. */
export interface AnswerRecord {
  text: string;
  sources: unknown[];
  questions: string[];
  validation: AnswerValidation;
}

interface Positioned {
  seq: string;
}

export type ConversationRunEvent = Positioned &
  (
    | { type: 'run.started' }
    | { type: 'stage.updated'; stage: ConversationStage }
    | { type: 'sources.updated'; sources: unknown[] }
    | { type: 'content.delta'; text: string }
    | { type: 'answer.finalized'; answer: AnswerRecord }
    | { type: 'run.finished'; status: RunStatus; errorCode: string | null }
  );

export type DocumentRunEvent = Positioned &
  (
    | { type: 'run.started' }
    | { type: 'stage.updated'; stage: string }
    | { type: 'section.started'; sectionKey: string; index: number; total: number }
    | { type: 'section.delta'; sectionKey: string; text: string }
    | { type: 'section.finalized'; section: Record<string, unknown> }
    | { type: 'sources.updated'; sources: unknown[] }
    | { type: 'document.finalized'; document: Record<string, unknown> }
    | { type: 'run.finished'; status: string; errorCode: string | null }
  );

type Payload = Record<string, unknown>;

function isObject(value: unknown): value is Payload {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function oneOf<T extends string>(allowed: readonly T[], value: unknown): value is T {
  return typeof value === 'string' && (allowed as readonly string[]).includes(value);
}

interface Envelope {
  type: string;
  seq: string;
  payload: Payload;
}

/** The JSON envelope of a framed event, or null when it is malformed. */
export function readEnvelope(event: SseEvent): Envelope | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(event.data);
  } catch {
    return null;
  }
  if (!isObject(parsed) || !isObject(parsed.payload)) return null;
  const type = typeof parsed.type === 'string' ? parsed.type : event.event;
  if (type === undefined) return null;
  return { type, seq: typeof parsed.seq === 'string' ? parsed.seq : '', payload: parsed.payload };
}

function errorCodeOf(payload: Payload): string | null {
  return typeof payload.errorCode === 'string' ? payload.errorCode : null;
}

function answerOf(payload: Payload): AnswerRecord | null {
  if (typeof payload.text !== 'string') return null;
  const questions = payload.questions;
  return {
    text: payload.text,
    sources: Array.isArray(payload.sources) ? payload.sources : [],
    questions: Array.isArray(questions) && questions.every((q) => typeof q === 'string') ? (questions as string[]) : [],
    validation: oneOf(ANSWER_VALIDATIONS, payload.validation) ? payload.validation : 'provisional',
  };
}

/** Decodes a conversation run event; malformed or unknown events yield null and are dropped. */
export function decodeConversationEvent(event: SseEvent): ConversationRunEvent | null {
  const envelope = readEnvelope(event);
  if (!envelope) return null;
  const { type, seq, payload } = envelope;
  switch (type) {
    case 'run.started':
      return { type, seq };
    case 'stage.updated':
      return oneOf(CONVERSATION_STAGES, payload.stage) ? { type, seq, stage: payload.stage } : null;
    case 'sources.updated':
      return { type, seq, sources: Array.isArray(payload.sources) ? payload.sources : [] };
    case 'content.delta':
      return payload.channel === 'text' && typeof payload.text === 'string' ? { type, seq, text: payload.text } : null;
    case 'answer.finalized': {
      const answer = answerOf(payload);
      return answer ? { type, seq, answer } : null;
    }
    case 'run.finished':
      return oneOf(RUN_STATUSES, payload.status) ? { type, seq, status: payload.status, errorCode: errorCodeOf(payload) } : null;
    default:
      return null;
  }
}

function numberOr0(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

/** Decodes a document run event: any stage or status text is accepted, a non-list of sources is not. */
export function decodeDocumentEvent(event: SseEvent): DocumentRunEvent | null {
  const envelope = readEnvelope(event);
  if (!envelope) return null;
  const { type, seq, payload } = envelope;
  switch (type) {
    case 'run.started':
      return { type, seq };
    case 'stage.updated':
      return typeof payload.stage === 'string' ? { type, seq, stage: payload.stage } : null;
    case 'section.started':
      return typeof payload.sectionKey === 'string'
        ? { type, seq, sectionKey: payload.sectionKey, index: numberOr0(payload.index), total: numberOr0(payload.total) }
        : null;
    case 'section.delta':
      return typeof payload.sectionKey === 'string' && typeof payload.text === 'string'
        ? { type, seq, sectionKey: payload.sectionKey, text: payload.text }
        : null;
    case 'section.finalized':
      return isObject(payload.section) ? { type, seq, section: payload.section } : null;
    case 'sources.updated':
      return Array.isArray(payload.sources) ? { type, seq, sources: payload.sources } : null;
    case 'document.finalized':
      return isObject(payload.document) ? { type, seq, document: payload.document } : null;
    case 'run.finished':
      return typeof payload.status === 'string' ? { type, seq, status: payload.status, errorCode: errorCodeOf(payload) } : null;
    default:
      return null;
  }
}

const SHARED_STAGE_LABELS: Readonly<Record<string, string>> = {
  triage: '分诊中',
  retrieval: '检索中',
  reason: '推理中',
  answer: '作答中',
  repair: '修正中',
};

const DOCUMENT_STAGE_LABELS: Readonly<Record<string, string>> = {
  ...SHARED_STAGE_LABELS,
  context: '整理案情',
  plan: '规划分节',
  outline: '规划分节',
  draft: '撰写中',
  drafting: '撰写中',
  generate: '撰写中',
  validate: '校验中',
  validation: '校验中',
  render: '排版中',
  finalize: '收尾中',
};

/** The label shown while a run is in a stage; null when the stage has none. */
export function stageLabel(stage: string | null, kind: 'conversation' | 'document'): string | null {
  if (stage === null) return null;
  const labels = kind === 'conversation' ? SHARED_STAGE_LABELS : DOCUMENT_STAGE_LABELS;
  return Object.hasOwn(labels, stage) ? (labels[stage] ?? null) : null;
}
