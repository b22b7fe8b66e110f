import { describe, expect, it } from 'vitest';
import { EventStreamDecoder, parseEventStream, type SseEvent } from './eventStream.ts';

describe('parseEventStream', () => {
  it.each<[string, string, SseEvent[], string]>([
    ['two data lines', 'data: a\ndata: b\n\n', [{ data: 'a\nb' }], ''],
    ['no space after colon', 'data:x\n\n', [{ data: 'x' }], ''],
    ['one space dropped', 'data: x\n\n', [{ data: 'x' }], ''],
    ['only one space dropped', 'data:  x\n\n', [{ data: ' x' }], ''],
    ['event and id kept, last wins', 'event: a\nevent: b\nid: 1\ndata: d\n\n', [{ data: 'd', event: 'b', id: '1' }], ''],
    ['no data lines', 'event: a\nid: 2\n\n', [], ''],
    ['comment', ': keep-alive\n\n', [], ''],
    ['field without colon', 'data\n\n', [{ data: '' }], ''],
    ['retry and unknown fields ignored', 'retry: 10\nfoo: bar\ndata: d\n\n', [{ data: 'd' }], ''],
    ['CRLF and lone CR line ends', 'data: a\r\n\r\ndata: b\r\rdata: c\n\n', [{ data: 'a' }, { data: 'b' }, { data: 'c' }], ''],
    ['byte-order mark', '\ufeffdata: a\n\n', [{ data: 'a' }], ''],
    ['unfinished event stays in rest', 'data: a\n\ndata: b\n', [{ data: 'a' }], 'data: b\n'],
    ['partial line stays in rest', 'data: a\n\ndat', [{ data: 'a' }], 'dat'],
    ['trailing CR is not yet a line end', 'data: a\n\r', [], 'data: a\n\r'],
    ['CR then LF in the same text', 'data: a\n\r\n', [{ data: 'a' }], ''],
    ['empty', '', [], ''],
  ])('%s', (_name, text, events, rest) => {
    expect(parseEventStream(text)).toEqual({ events, rest });
  });
});

const SAMPLE = [
  '\ufeff: 注释\r\n',
  'event: delta\r\nid: 7\r\ndata: {"type":"content.delta","seq":"1","payload":{"channel":"text","text":"劳动合同法第四十七条 😀"}}\r\n\r\n',
  'data: 第一行\rdata: 第二行\r\r',
  'data:  前导空格\n\n',
  'event: only-name\n\n',
  'data: {"seq":"2"}\n',
  'data: 续行 ü\n\n',
  'data: 未结束的事件',
].join('');

/** The reading loop as written plainly: append, parse the whole buffer, keep the rest. */
function parseByBuffer(chunks: string[]): SseEvent[] {
  const events: SseEvent[] = [];
  let buffer = '';
  for (const chunk of chunks) {
    const parsed = parseEventStream(buffer + chunk);
    events.push(...parsed.events);
    buffer = parsed.rest;
  }
  return events;
}

function decodeIncrementally(chunks: string[]): SseEvent[] {
  const decoder = new EventStreamDecoder();
  return chunks.flatMap((chunk) => decoder.push(chunk));
}

function randomSplit(text: string, seed: number): string[] {
  let state = seed;
  const random = () => ((state = (state * 1103515245 + 12345) % 2147483648) / 2147483648);
  const chunks: string[] = [];
  for (let i = 0; i < text.length; ) {
    const size = Math.floor(random() * 7);
    chunks.push(text.slice(i, i + size));
    i += size;
  }
  return chunks;
}

describe('split streams', () => {
  const whole = parseEventStream(SAMPLE).events;

  it('the sample holds the cases that matter', () => {
    expect(whole.map((e) => e.data)).toEqual([
      '{"type":"content.delta","seq":"1","payload":{"channel":"text","text":"劳动合同法第四十七条 😀"}}',
      '第一行\n第二行',
      ' 前导空格',
      '{"seq":"2"}\n续行 ü',
    ]);
  });

  it('every single split point yields the same events', () => {
    for (let at = 0; at <= SAMPLE.length; at++) {
      const chunks = [SAMPLE.slice(0, at), SAMPLE.slice(at)];
      expect(decodeIncrementally(chunks), `split at ${at}`).toEqual(whole);
      expect(parseByBuffer(chunks), `split at ${at}`).toEqual(whole);
    }
  });

  it('random splits, empty chunks included, yield the same events', () => {
    for (let seed = 1; seed <= 300; seed++) {
      const chunks = randomSplit(SAMPLE, seed);
      expect(decodeIncrementally(chunks), `seed ${seed}`).toEqual(whole);
      expect(parseByBuffer(chunks), `seed ${seed}`).toEqual(whole);
    }
  });

  it('one character at a time yields the same events', () => {
    expect(decodeIncrementally([...SAMPLE])).toEqual(whole);
  });
});
