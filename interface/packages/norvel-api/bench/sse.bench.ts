// Throughput of the run event reading loop (bytes in random chunk sizes → decoded events) beside a
// single-pass parse of the same text held whole. Two input sizes show whether the loop stays linear.
import { bench, describe } from 'vitest';
import { createApi } from '../src/api.ts';
import { parseEventStream } from '../src/eventStream.ts';
import { decodeConversationEvent } from '../src/runEvents.ts';
import { createRunStreams, type StreamFetch } from '../src/runStreams.ts';

const MB = 1024 * 1024;

function eventText(targetBytes: number): string {
  const parts: string[] = [];
  let size = 0;
  for (let seq = 1; size < targetBytes; seq++) {
    const text = seq % 3 === 0 ? '依据《劳动合同法》第四十七条，经济补偿按劳动者在本单位工作的年限计算。' : 'The employer shall pay severance; ';
    const part = `id: ${seq}\r\ndata: ${JSON.stringify({ type: 'content.delta', seq: String(seq), payload: { channel: 'text', text } })}\r\n\r\n`;
    parts.push(part);
    size += Buffer.byteLength(part);
  }
  return parts.join('');
}

function randomChunks(bytes: Uint8Array, seed: number): Uint8Array[] {
  let state = seed;
  const random = () => ((state = (state * 1103515245 + 12345) % 2147483648) / 2147483648);
  const chunks: Uint8Array[] = [];
  for (let i = 0; i < bytes.length; ) {
    const size = 1 + Math.floor(random() * random() * 16384);
    chunks.push(bytes.subarray(i, i + size));
    i += size;
  }
  return chunks;
}

const api = createApi({ baseUrl: '', getToken: () => null, getTenantId: () => 'T', transport: async () => ({ status: 200, data: null }) });

async function readLoop(chunks: Uint8Array[]): Promise<number> {
  let index = 0;
  const fetchStream: StreamFetch = async () => ({
    status: 200,
    body: new ReadableStream<Uint8Array>({
      pull(controller) {
        const chunk = chunks[index++];
        if (chunk) controller.enqueue(chunk);
        else controller.close();
      },
    }),
  });
  let count = 0;
  await createRunStreams(api, fetchStream).readConversationRunEvents({ conversationId: 'c', runId: 'r', onEvent: () => count++ });
  return count;
}

function singlePass(text: string): number {
  let count = 0;
  for (const framed of parseEventStream(text).events) if (decodeConversationEvent(framed)) count++;
  return count;
}

function makeCase(megabytes: number) {
  const text = eventText(megabytes * MB);
  const bytes = new TextEncoder().encode(text);
  return { label: `${megabytes} MB`, text, bytes, chunks: randomChunks(bytes, 7) };
}

async function medianMs(run: () => Promise<number> | number, repeats = 3): Promise<number> {
  await run(); // warm-up
  const times: number[] = [];
  for (let i = 0; i < repeats; i++) {
    const started = performance.now();
    if ((await run()) === 0) throw new Error('no events read');
    times.push(performance.now() - started);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)]!;
}

function line(size: string, label: string, bytes: number, ms: number): string {
  return `  ${size.padEnd(6)} ${label.padEnd(44)} ${ms.toFixed(0).padStart(6)} ms ${(bytes / MB / (ms / 1000)).toFixed(1).padStart(8)} MB/s`;
}

// Vitest's own table times the whole comparison once; the figures that matter are printed here.
describe('run event stream reading', () => {
  bench(
    'reading loop vs single-pass parse, 5 MB and 20 MB',
    async () => {
      const lines = ['', 'Run event streams (median of 3 runs after a warm-up):'];
      for (const megabytes of [5, 20]) {
        const item = makeCase(megabytes);
        const loop = await medianMs(() => readLoop(item.chunks));
        const single = await medianMs(() => singlePass(item.text));
        lines.push(line(item.label, `reading loop, ${item.chunks.length} random chunks`, item.bytes.length, loop));
        lines.push(line(item.label, 'single-pass parse of the whole text (baseline)', item.bytes.length, single));
        lines.push(`  ${item.label.padEnd(6)} loop / baseline time ratio: ${(loop / single).toFixed(2)}`);
      }
      process.stdout.write(lines.join('\n') + '\n\n');
    },
    { iterations: 1, time: 0, warmupIterations: 0, warmupTime: 0 },
  );
});
