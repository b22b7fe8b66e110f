import type { AnswerRecord, ConversationRunEvent, ConversationStage, DocumentRunEvent } from './runEvents.ts';

/** What the stream of one followed conversation run has shown so far. */
export interface RunStreamState {
  runId: string;
  stage: ConversationStage | null;
  stages: ConversationStage[];
  streamText: string;
  sources: unknown[];
  answer: AnswerRecord | null;
}

export function initialRunStreamState(runId: string): RunStreamState {
  return { runId, stage: null, stages: [], streamText: '', sources: [], answer: null };
}

/** Folds one event into a new state; the old state is left as it was. */
export function applyRunEvent(state: RunStreamState, event: ConversationRunEvent): RunStreamState {
  switch (event.type) {
    case 'stage.updated':
      return {
        ...state,
        stage: event.stage,
        stages: state.stages.includes(event.stage) ? state.stages : [...state.stages, event.stage],
      };
    case 'sources.updated':
      return { ...state, sources: event.sources };
    case 'content.delta':
      return { ...state, streamText: state.streamText + event.text };
    case 'answer.finalized':
      return { ...state, answer: event.answer };
    default:
      return state;
  }
}

/** What the drafting stream of one document has shown so far. */
export interface DraftStreamState {
  streaming: Readonly<Record<string, string>>;
  stage: string | null;
  progress: { index: number; total: number } | null;
}

export function initialDraftStreamState(): DraftStreamState {
  return { streaming: {}, stage: null, progress: null };
}

function withoutKey(record: Readonly<Record<string, string>>, key: string): Record<string, string> {
  const copy = { ...record };
  delete copy[key];
  return copy;
}

export function applyDraftEvent(state: DraftStreamState, event: DocumentRunEvent): DraftStreamState {
  switch (event.type) {
    case 'stage.updated':
      return { ...state, stage: event.stage };
    case 'section.started':
      return {
        ...state,
        progress: { index: event.index, total: event.total },
        streaming: { ...state.streaming, [event.sectionKey]: '' },
      };
    case 'section.delta': {
      const sofar = Object.hasOwn(state.streaming, event.sectionKey) ? (state.streaming[event.sectionKey] ?? '') : '';
      return { ...state, streaming: { ...state.streaming, [event.sectionKey]: sofar + event.text } };
    }
    case 'section.finalized': {
      const key = event.section.key;
      return typeof key === 'string' && Object.hasOwn(state.streaming, key)
        ? { ...state, streaming: withoutKey(state.streaming, key) }
        : state;
    }
    case 'document.finalized':
    case 'run.finished':
      return { ...state, streaming: {} };
    default:
      return state;
  }
}
