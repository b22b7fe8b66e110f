import type { RunStreamState } from '@tavio/norvel-api';
import type { ChatMessage, Failure, PendingQuestion, ThreadItem } from './chatTypes';

export interface ThreadInput {
  messages: readonly ChatMessage[];
  pending: readonly PendingQuestion[];
  failure: Failure | null;
  followed: RunStreamState | null;
  durations: Readonly<Record<string, number>>;
  traces: Readonly<Record<string, string[]>>;
}

/** What the thread shows, in order: stored messages, pending questions, the failure, the followed run. */
export function threadItems({ messages, pending, failure, followed, durations, traces }: ThreadInput): ThreadItem[] {
  const items: ThreadItem[] = [];
  const sorted = [...messages].sort((a, b) => a.ordinal - b.ordinal);
  for (const m of sorted) {
    if (m.role === 'user') {
      items.push({ kind: 'user', id: m.id, text: m.text, messageId: m.id });
      continue;
    }
    if (followed && m.runId === followed.runId) continue;
    if (!m.answer && !m.text) continue;
    const stages = traces[m.id];
    items.push({
      kind: 'answer',
      id: m.id,
      messageId: m.id,
      body: m.answer ? m.answer.text : m.text,
      sources: m.answer ? m.answer.sources : [],
      questions: m.answer ? m.answer.questions : [],
      validation: m.answer ? m.answer.validation : null,
      streaming: false,
      trace: stages ? { stages, finished: true } : null,
      durationSeconds: durations[m.id] ?? null,
    });
  }
  for (const p of pending) items.push({ kind: 'user', id: `pending-${p.key}`, text: p.text, messageId: null });
  if (failure) items.push({ kind: 'error', id: `failure-${failure.kind}`, message: failure.message });
  if (followed) {
    const trace = { stages: followed.stages, finished: followed.answer !== null };
    if (followed.answer) {
      items.push({
        kind: 'answer', id: `stream-${followed.runId}`, messageId: null, body: followed.answer.text, sources: followed.answer.sources,
        questions: followed.answer.questions, validation: followed.answer.validation, streaming: false, trace, durationSeconds: null,
      });
    } else if (followed.streamText) {
      items.push({
        kind: 'answer', id: `stream-${followed.runId}`, messageId: null, body: followed.streamText, sources: followed.sources,
        questions: [], validation: null, streaming: true, trace, durationSeconds: null,
      });
    } else {
      items.push({ kind: 'typing', id: `typing-${followed.runId}`, stage: followed.stage, stages: followed.stages, sources: followed.sources });
    }
  }
  return items;
}
