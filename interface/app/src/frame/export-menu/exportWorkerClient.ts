import { buildExport, type BuildFile, type BuildProgress, type ExportJob } from './exportJob';
import { FORMAT_LABEL, type WorkerReply, type WorkerRequest } from './exportWorkerProtocol';

/** The parts of a Web Worker the client uses (a stand-in in tests). */
export interface ExportWorker {
  postMessage(message: WorkerRequest, transfer: Transferable[]): void;
  addEventListener(type: 'message', listener: (event: MessageEvent<WorkerReply>) => void): void;
  addEventListener(type: 'error', listener: (event: Event) => void): void;
  removeEventListener(type: 'message', listener: (event: MessageEvent<WorkerReply>) => void): void;
  removeEventListener(type: 'error', listener: (event: Event) => void): void;
  terminate(): void;
}

export interface WorkerBuilderDeps {
  /** Starts a worker; throws where workers cannot run. */
  createWorker: () => ExportWorker;
  fetchFont: () => Promise<Uint8Array>;
}

/** The worker could not start: the file is then built in the page instead. */
class WorkerUnavailable extends Error {}

/**
 * Builds files in one export worker, started on first use and kept for the later exports (it
 * keeps the unpacked font). A worker that cannot start at all gives way to building in the
 * page, so an export never fails for want of a worker; one that dies mid-job is replaced.
 */
export function workerBuilder(deps: WorkerBuilderDeps): BuildFile {
  let worker: ExportWorker | null = null;
  let answered = false;
  let fontSent = false;
  let unavailable = false;
  let nextId = 0;

  const drop = () => {
    worker?.terminate();
    worker = null;
    answered = false;
    fontSent = false;
  };

  const inWorker = async (job: ExportJob, onProgress: (progress: BuildProgress) => void): Promise<Uint8Array> => {
    // The font is fetched before the worker starts, so that the worker's listeners are in place
    // from its start on (a worker that fails to load reports it once, to whoever listens then).
    const font = job.format === 'pdf' && !fontSent ? await deps.fetchFont() : undefined;
    if (!worker) {
      try {
        worker = deps.createWorker();
      } catch {
        throw new WorkerUnavailable();
      }
    }
    const current = worker;
    const id = ++nextId;
    return new Promise<Uint8Array>((resolve, reject) => {
      const finish = () => {
        current.removeEventListener('message', onMessage);
        current.removeEventListener('error', onError);
      };
      const onMessage = (event: MessageEvent<WorkerReply>) => {
        const reply = event.data;
        if (reply.id !== id) return;
        answered = true;
        if (reply.kind === 'progress') {
          onProgress(reply.progress);
          return;
        }
        finish();
        if (reply.kind === 'failed') {
          reject(new Error(reply.message));
          return;
        }
        if (font) fontSent = true;
        resolve(reply.bytes);
      };
      const onError = (event: Event) => {
        event.preventDefault();
        finish();
        const neverAnswered = !answered;
        drop();
        reject(neverAnswered ? new WorkerUnavailable() : new Error(`导出 ${FORMAT_LABEL[job.format]} 中断，请重试`));
      };
      current.addEventListener('message', onMessage);
      current.addEventListener('error', onError);
      current.postMessage({ id, job, ...(font ? { font } : {}) }, font ? [font.buffer] : []);
    });
  };

  return async (job, onProgress) => {
    if (!unavailable) {
      try {
        return await inWorker(job, onProgress);
      } catch (error) {
        if (!(error instanceof WorkerUnavailable)) throw error;
        unavailable = true;
      }
    }
    return buildExport(job, onProgress, deps.fetchFont);
  };
}

/** The application's export worker, bundled with the interface. */
export function startExportWorker(): ExportWorker {
  return new Worker(new URL('./export.worker.ts', import.meta.url), { type: 'module', name: 'export' }) as ExportWorker;
}
