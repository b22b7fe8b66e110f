import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { normalizeDocStyle } from '@tavio/doc-export';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { BuildProgress, ExportJob } from './exportJob';
import type { WorkerReply, WorkerRequest } from './exportWorkerProtocol';
import { workerBuilder, type ExportWorker } from './exportWorkerClient';

// A worker starts with no font of its own: each case gets fresh modules, as each worker does.
let handleWorkerRequest: typeof import('./exportWorkerProtocol').handleWorkerRequest;
beforeEach(async () => {
  vi.resetModules();
  ({ handleWorkerRequest } = await import('./exportWorkerProtocol'));
});

const fontPath = createRequire(import.meta.url).resolve('@fontsource/noto-serif-sc/files/noto-serif-sc-chinese-simplified-400-normal.woff');
const woff = new Uint8Array(readFileSync(fontPath));

/**
 * A worker in this thread that runs the real request handler. Messages cross as they would
 * between threads: cloned, with transferred buffers moved (the sender's copy is emptied).
 */
class InThreadWorker implements ExportWorker {
  readonly requests: WorkerRequest[] = [];
  terminated = false;
  private readonly listeners = { message: new Set<(event: MessageEvent<WorkerReply>) => void>(), error: new Set<(event: Event) => void>() };

  constructor(private readonly failToLoad = false) {
    if (failToLoad) setTimeout(() => this.emitError(), 0);
  }

  postMessage(message: WorkerRequest, transfer: Transferable[]): void {
    const request = structuredClone(message, { transfer });
    this.requests.push(request);
    if (this.failToLoad) return;
    void handleWorkerRequest(request, (reply, moved) => {
      const received = structuredClone(reply, { transfer: moved });
      setTimeout(() => this.listeners.message.forEach((listener) => listener({ data: received } as MessageEvent<WorkerReply>)), 0);
    });
  }

  addEventListener(type: 'message' | 'error', listener: never): void {
    this.listeners[type].add(listener);
  }

  removeEventListener(type: 'message' | 'error', listener: never): void {
    this.listeners[type].delete(listener);
  }

  terminate(): void {
    this.terminated = true;
  }

  emitError(): void {
    this.listeners.error.forEach((listener) => listener(new Event('error')));
  }
}

function harness(options: { failToLoad?: boolean; font?: () => Uint8Array } = {}) {
  const workers: InThreadWorker[] = [];
  let fontFetches = 0;
  const build = workerBuilder({
    createWorker: () => {
      const worker = new InThreadWorker(options.failToLoad);
      workers.push(worker);
      return worker;
    },
    fetchFont: async () => {
      fontFetches++;
      return (options.font ?? (() => woff.slice()))();
    },
  });
  return { build, workers, fontFetches: () => fontFetches };
}

const job = (format: 'docx' | 'pdf', markdown = '## 事实与理由\n\n原告与被告签订买卖合同。'): ExportJob => ({
  format, markdown, title: '民事起诉状', style: normalizeDocStyle({ template: 'pleading' }), date: new Date(2026, 2, 7).getTime(),
});

const ascii = (bytes: Uint8Array, length: number) => String.fromCharCode(...bytes.subarray(0, length));

describe('the export worker hand-off', () => {
  it('builds in one worker, sends the font with the first PDF only, and passes the stages on', async () => {
    const { build, workers, fontFetches } = harness();
    const stages: BuildProgress['stage'][] = [];
    const pdf = await build(job('pdf'), (progress) => stages.push(progress.stage));
    expect(ascii(pdf, 5)).toBe('%PDF-');
    expect(stages).toEqual(['font', 'read', 'layout', 'write']);

    const again = await build(job('pdf'), () => undefined);
    const word = await build(job('docx'), () => undefined);
    expect(ascii(again, 5)).toBe('%PDF-');
    expect(ascii(word, 2)).toBe('PK');
    expect(workers).toHaveLength(1);
    expect(workers[0]!.requests.map((r) => [r.job.format, r.font !== undefined])).toEqual([['pdf', true], ['pdf', false], ['docx', false]]);
    expect(fontFetches()).toBe(1);
  });

  it('reports a failure in the worker in Chinese and sends the font again after a failed first PDF', async () => {
    let fetches = 0;
    const { build, workers } = harness({ font: () => (++fetches === 1 ? new Uint8Array([0x77, 0x4f, 0x46, 0x46, 0, 0, 0, 0]) : woff.slice()) });
    await expect(build(job('pdf'), () => undefined)).rejects.toThrow('内嵌字体文件已损坏，无法导出 PDF');
    await expect(build(job('pdf'), () => undefined)).resolves.toBeInstanceOf(Uint8Array);
    expect(workers[0]!.requests.map((r) => r.font !== undefined)).toEqual([true, true]);
  });

  it('builds in the page when the worker cannot start, and does not try to start it again', async () => {
    const { build, workers } = harness({ failToLoad: true });
    const first = await build(job('docx'), () => undefined);
    const second = await build(job('pdf'), () => undefined);
    expect(ascii(first, 2)).toBe('PK');
    expect(ascii(second, 5)).toBe('%PDF-');
    expect(workers).toHaveLength(1);
    expect(workers[0]!.terminated).toBe(true);
  });

  it('replaces a worker that dies in the middle of a job, saying the export was cut off', async () => {
    const { build, workers } = harness();
    await build(job('docx'), () => undefined);
    const running = build(job('pdf'), () => undefined);
    await new Promise((resolve) => setTimeout(resolve, 0));
    workers[0]!.emitError();
    await expect(running).rejects.toThrow('导出 PDF 中断，请重试');
    await expect(build(job('docx'), () => undefined)).resolves.toBeInstanceOf(Uint8Array);
    expect(workers).toHaveLength(2);
    expect(workers[0]!.terminated).toBe(true);
  });
});
