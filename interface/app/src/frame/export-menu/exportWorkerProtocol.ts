import { errorText } from '@tavio/norvel-api';
import { buildExport, type BuildProgress, type ExportJob } from './exportJob';

// The messages between the page and the export worker. The page sends the font file with the
// first PDF job a worker gets; the worker keeps it unpacked for the jobs after.

export interface WorkerRequest {
  id: number;
  job: ExportJob;
  /** The font file (WOFF), sent until the worker has built a PDF with it. */
  font?: Uint8Array;
}

export type WorkerReply =
  | { id: number; kind: 'progress'; progress: BuildProgress }
  | { id: number; kind: 'done'; bytes: Uint8Array }
  | { id: number; kind: 'failed'; message: string };

export const FORMAT_LABEL = { docx: 'Word', pdf: 'PDF' } as const;
export const FONT_MISSING_MESSAGE = 'PDF 字体加载失败，请重启应用后重试';

/** At most this many progress messages a second: the bar moves smoothly without flooding the page. */
const PROGRESS_INTERVAL_MS = 50;

/** Handles one request inside the worker; `post` sends a reply (transferring the file's memory). */
export async function handleWorkerRequest(
  request: WorkerRequest,
  post: (reply: WorkerReply, transfer: Transferable[]) => void,
): Promise<void> {
  const { id, job } = request;
  let lastProgress = 0;
  const onProgress = (progress: BuildProgress) => {
    const now = Date.now();
    if (progress.stage === 'layout' && progress.done < 1 && now - lastProgress < PROGRESS_INTERVAL_MS) return;
    lastProgress = now;
    post({ id, kind: 'progress', progress }, []);
  };
  const loadFont = async () => {
    if (!request.font) throw new Error(FONT_MISSING_MESSAGE);
    return request.font;
  };
  try {
    const bytes = await buildExport(job, onProgress, loadFont);
    post({ id, kind: 'done', bytes }, [bytes.buffer]);
  } catch (error) {
    post({ id, kind: 'failed', message: errorText(error, `导出 ${FORMAT_LABEL[job.format]} 失败`) }, []);
  }
}
