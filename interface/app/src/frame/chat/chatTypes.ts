import type { AnswerRecord, AnswerValidation } from '@tavio/norvel-api';

export interface Conversation {
  id: string;
  title: string;
  matterId: string | null;
  status: 'active' | 'archived';
  updatedAt: string;
  version?: number;
}

export interface ChatMessage {
  id: string;
  role: 'user' | 'assistant';
  text: string;
  runId: string | null;
  ordinal: number;
  answer: AnswerRecord | null;
}

export interface RunRecord {
  id: string;
  status: string;
  errorCode: string | null;
  assistantMessageId: string | null;
  createdAt: string;
  finishedAt: string | null;
  message: ChatMessage | null;
}

export interface PendingQuestion {
  key: string;
  text: string;
  messageId: string | null;
}

export interface Failure {
  kind: 'send' | 'poll' | 'run';
  message: string;
  text?: string;
  runId?: string;
}

export type ThreadItem =
  | { kind: 'user'; id: string; text: string; messageId: string | null }
  | {
      kind: 'answer';
      id: string;
      messageId: string | null;
      body: string;
      sources: unknown[];
      questions: string[];
      validation: AnswerValidation | null;
      streaming: boolean;
      trace: { stages: string[]; finished: boolean } | null;
      durationSeconds: number | null;
    }
  | { kind: 'typing'; id: string; stage: string | null; stages: string[]; sources: unknown[] }
  | { kind: 'error'; id: string; message: string };

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

export function readConversation(value: unknown): Conversation | null {
  if (typeof value !== 'object' || value === null) return null;
  const r = value as Record<string, unknown>;
  if (typeof r.id !== 'string') return null;
  return {
    id: r.id,
    title: text(r.title),
    matterId: typeof r.matterId === 'string' ? r.matterId : null,
    status: r.status === 'archived' ? 'archived' : 'active',
    updatedAt: text(r.updatedAt),
    version: typeof r.version === 'number' ? r.version : undefined,
  };
}

function readAnswer(value: unknown): AnswerRecord | null {
  if (typeof value !== 'object' || value === null) return null;
  const r = value as Record<string, unknown>;
  if (typeof r.text !== 'string') return null;
  const questions = Array.isArray(r.questions) && r.questions.every((q) => typeof q === 'string') ? (r.questions as string[]) : [];
  const validation = r.validation === 'verified' || r.validation === 'failed' ? r.validation : 'provisional';
  return { text: r.text, sources: Array.isArray(r.sources) ? r.sources : [], questions, validation };
}

export function readMessage(value: unknown): ChatMessage | null {
  if (typeof value !== 'object' || value === null) return null;
  const r = value as Record<string, unknown>;
  if (typeof r.id !== 'string') return null;
  return {
    id: r.id,
    role: r.role === 'assistant' ? 'assistant' : 'user',
    text: text(r.text),
    runId: typeof r.runId === 'string' ? r.runId : null,
    ordinal: typeof r.ordinal === 'number' ? r.ordinal : 0,
    answer: readAnswer(r.answer),
  };
}

export function readRun(value: unknown): RunRecord | null {
  if (typeof value !== 'object' || value === null) return null;
  const outer = value as Record<string, unknown>;
  const r = (typeof outer.run === 'object' && outer.run !== null ? outer.run : outer) as Record<string, unknown>;
  if (typeof r.id !== 'string' || typeof r.status !== 'string') return null;
  return {
    id: r.id,
    status: r.status,
    errorCode: typeof r.errorCode === 'string' ? r.errorCode : null,
    assistantMessageId: typeof r.assistantMessageId === 'string' ? r.assistantMessageId : null,
    createdAt: text(r.createdAt),
    finishedAt: typeof r.finishedAt === 'string' ? r.finishedAt : null,
    message: readMessage(outer.message),
  };
}
