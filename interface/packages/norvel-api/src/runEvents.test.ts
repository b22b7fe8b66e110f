import { describe, expect, it } from 'vitest';
import { describeAnswerFailure } from './answerFailure.ts';
import { decodeConversationEvent, decodeDocumentEvent, stageLabel, type ConversationRunEvent, type DocumentRunEvent } from './runEvents.ts';
import { applyDraftEvent, applyRunEvent, initialDraftStreamState, initialRunStreamState } from './runState.ts';

const framed = (body: unknown, event?: string) => ({ data: JSON.stringify(body), ...(event ? { event } : {}) });

describe('conversation events', () => {
  it.each<[string, ReturnType<typeof framed>, unknown]>([
    ['type from the SSE name', framed({ seq: '1', payload: {} }, 'run.started'), { type: 'run.started', seq: '1' }],
    ['no type at all', framed({ seq: '1', payload: {} }), null],
    ['non-string seq', framed({ type: 'run.started', seq: 5, payload: {} }), { type: 'run.started', seq: '' }],
    ['array payload', framed({ type: 'run.started', payload: [] }), null],
    ['known stage', framed({ type: 'stage.updated', payload: { stage: 'repair' } }), { type: 'stage.updated', seq: '', stage: 'repair' }],
    ['unknown stage', framed({ type: 'stage.updated', payload: { stage: 'plan' } }), null],
    ['non-list sources', framed({ type: 'sources.updated', payload: { sources: {} } }), { type: 'sources.updated', seq: '', sources: [] }],
    ['delta on another channel', framed({ type: 'content.delta', payload: { channel: 'thinking', text: 'x' } }), null],
    ['delta without text', framed({ type: 'content.delta', payload: { channel: 'text' } }), null],
    ['answer, pending validation, mixed questions', framed({ type: 'answer.finalized', payload: { text: 'A[L1]', sources: [{ id: 1 }], questions: ['a', 1], validation: 'pending' } }),
      { type: 'answer.finalized', seq: '', answer: { text: 'A[L1]', sources: [{ id: 1 }], questions: [], validation: 'provisional' } }],
    ['answer, verified', framed({ type: 'answer.finalized', payload: { text: '', questions: ['追问？'], validation: 'verified' } }),
      { type: 'answer.finalized', seq: '', answer: { text: '', sources: [], questions: ['追问？'], validation: 'verified' } }],
    ['answer without text', framed({ type: 'answer.finalized', payload: { sources: [] } }), null],
    ['finished with code', framed({ type: 'run.finished', payload: { status: 'failed', errorCode: 'TIMEOUT' } }), { type: 'run.finished', seq: '', status: 'failed', errorCode: 'TIMEOUT' }],
    ['finished, odd status', framed({ type: 'run.finished', payload: { status: 'done' } }), null],
  ])('%s', (_name, event, expected) => {
    expect(decodeConversationEvent(event)).toEqual(expected);
  });
});

describe('document events', () => {
  it.each<[string, ReturnType<typeof framed>, unknown]>([
    ['any stage text', framed({ type: 'stage.updated', payload: { stage: 'plan' } }), { type: 'stage.updated', seq: '', stage: 'plan' }],
    ['section started defaults', framed({ type: 'section.started', payload: { sectionKey: 'k' } }), { type: 'section.started', seq: '', sectionKey: 'k', index: 0, total: 0 }],
    ['section started without key', framed({ type: 'section.started', payload: { index: 1 } }), null],
    ['delta without text', framed({ type: 'section.delta', payload: { sectionKey: 'k' } }), null],
    ['section not an object', framed({ type: 'section.finalized', payload: { section: 'k' } }), null],
    ['non-list sources dropped', framed({ type: 'sources.updated', payload: { sources: {} } }), null],
    ['document', framed({ type: 'document.finalized', payload: { document: { id: 'd' } } }), { type: 'document.finalized', seq: '', document: { id: 'd' } }],
    ['finished, any status', framed({ type: 'run.finished', payload: { status: 'done' } }), { type: 'run.finished', seq: '', status: 'done', errorCode: null }],
  ])('%s', (_name, event, expected) => {
    expect(decodeDocumentEvent(event)).toEqual(expected);
  });
});

describe('folding conversation events', () => {
  it('keeps stages distinct, appends text, replaces sources, and leaves the old state alone', () => {
    const start = initialRunStreamState('r1');
    const events: ConversationRunEvent[] = [
      { type: 'run.started', seq: '1' },
      { type: 'stage.updated', seq: '2', stage: 'retrieval' },
      { type: 'sources.updated', seq: '3', sources: [1] },
      { type: 'stage.updated', seq: '4', stage: 'answer' },
      { type: 'stage.updated', seq: '5', stage: 'retrieval' },
      { type: 'content.delta', seq: '6', text: '甲' },
      { type: 'sources.updated', seq: '7', sources: [2] },
      { type: 'content.delta', seq: '8', text: '乙' },
      { type: 'answer.finalized', seq: '9', answer: { text: '甲乙', sources: [], questions: [], validation: 'verified' } },
      { type: 'run.finished', seq: '10', status: 'completed', errorCode: null },
    ];
    const end = events.reduce(applyRunEvent, start);
    expect(end).toEqual({
      runId: 'r1',
      stage: 'retrieval',
      stages: ['retrieval', 'answer'],
      streamText: '甲乙',
      sources: [2],
      answer: { text: '甲乙', sources: [], questions: [], validation: 'verified' },
    });
    expect(start).toEqual(initialRunStreamState('r1'));
  });
});

describe('folding drafting events', () => {
  it('tracks sections while they stream and clears them when finished', () => {
    const start = initialDraftStreamState();
    const afterDeltas: DocumentRunEvent[] = [
      { type: 'stage.updated', seq: '', stage: 'draft' },
      { type: 'section.started', seq: '', sectionKey: 'a', index: 1, total: 3 },
      { type: 'section.delta', seq: '', sectionKey: 'a', text: '一' },
      { type: 'section.delta', seq: '', sectionKey: 'b', text: '二' },
      { type: 'section.delta', seq: '', sectionKey: 'a', text: '三' },
    ];
    const streaming = afterDeltas.reduce(applyDraftEvent, start);
    expect(streaming).toEqual({ stage: 'draft', progress: { index: 1, total: 3 }, streaming: { a: '一三', b: '二' } });
    const oneDone = applyDraftEvent(streaming, { type: 'section.finalized', seq: '', section: { key: 'a' } });
    expect(oneDone.streaming).toEqual({ b: '二' });
    expect(applyDraftEvent(oneDone, { type: 'document.finalized', seq: '', document: {} }).streaming).toEqual({});
    expect(applyDraftEvent(oneDone, { type: 'run.finished', seq: '', status: 'completed', errorCode: null }).streaming).toEqual({});
    expect(streaming.streaming).toEqual({ a: '一三', b: '二' });
    expect(start).toEqual(initialDraftStreamState());
  });

  it('a section key named like an object member is an ordinary key', () => {
    const state = applyDraftEvent(initialDraftStreamState(), { type: 'section.delta', seq: '', sectionKey: 'constructor', text: 'x' });
    expect(state.streaming).toEqual({ constructor: 'x' });
  });
});

describe('texts', () => {
  it.each<[string | null, string]>([
    [null, '回答生成失败。可以直接重新发送；连续失败请换个问法或稍后再试'],
    ['QUOTA', '回答生成失败。可以直接重新发送；连续失败请换个问法或稍后再试（QUOTA）'],
    ['TIMEOUT', '这一轮超时了。问题太长或材料太多时容易超时，可以拆成几个小问题再发'],
    ['RETRIEVAL_FAILED', '检索法条与材料时出错。多为临时故障，重新发送即可；反复出现请反馈'],
    ['toString', '回答生成失败。可以直接重新发送；连续失败请换个问法或稍后再试（toString）'],
  ])('failure %j', (code, text) => {
    expect(describeAnswerFailure(code)).toBe(text);
  });

  it.each<[string | null, 'conversation' | 'document', string | null]>([
    ['triage', 'conversation', '分诊中'],
    ['plan', 'conversation', null],
    ['plan', 'document', '规划分节'],
    ['generate', 'document', '撰写中'],
    ['validation', 'document', '校验中'],
    ['unknown', 'document', null],
    [null, 'document', null],
  ])('stage %j of a %s run', (stage, kind, label) => {
    expect(stageLabel(stage, kind)).toBe(label);
  });
});
