import { errorText } from './errors.ts';
import { isActiveRunStatus } from './runEvents.ts';

export type Sleep = (ms: number, signal?: AbortSignal) => Promise<void>;

/** Waits, or stops waiting as soon as the signal is set. */
export const abortableSleep: Sleep = (ms, signal) =>
  new Promise((resolve) => {
    if (signal?.aborted) return resolve();
    const onAbort = () => {
      clearTimeout(timer);
      resolve();
    };
    const timer = setTimeout(() => {
      signal?.removeEventListener('abort', onAbort);
      resolve();
    }, ms);
    signal?.addEventListener('abort', onAbort, { once: true });
  });

export const RUN_POLL_INTERVAL_MS = 800;
export const RUN_POLL_FAILURE_LIMIT = 3;
export const RUN_STATUS_LOST_TEXT = '回答状态获取失败，请重试';

export type RunConfirmation<R> =
  | { outcome: 'terminal'; run: R }
  | { outcome: 'lost'; error: unknown; message: string }
  | { outcome: 'aborted' };

export interface ConfirmRunOptions<R> {
  /** One read of the run resource (getRun). */
  getRun: () => Promise<R>;
  signal?: AbortSignal;
  intervalMs?: number;
  sleep?: Sleep;
}

function statusOf(run: unknown): unknown {
  return typeof run === 'object' && run !== null ? (run as { status?: unknown }).status : undefined;
}

/**
 * Confirms how a conversation run ended once its stream is over: polls at once, then every 800 ms
 * while the status is active; a failed poll is retried on the same cadence and the third failure
 * ends the sequence as lost. A run answer without a status text counts as a failed poll.
 */
export async function confirmConversationRun<R>(options: ConfirmRunOptions<R>): Promise<RunConfirmation<R>> {
  const interval = options.intervalMs ?? RUN_POLL_INTERVAL_MS;
  const sleep = options.sleep ?? abortableSleep;
  let failures = 0;
  for (let first = true; ; first = false) {
    if (!first) await sleep(interval, options.signal);
    if (options.signal?.aborted) return { outcome: 'aborted' };
    let run: R;
    try {
      run = await options.getRun();
      if (typeof statusOf(run) !== 'string') throw new Error('运行状态格式不对');
    } catch (error) {
      if (options.signal?.aborted) return { outcome: 'aborted' };
      failures += 1;
      if (failures >= RUN_POLL_FAILURE_LIMIT) return { outcome: 'lost', error, message: errorText(error, RUN_STATUS_LOST_TEXT) };
      continue;
    }
    if (options.signal?.aborted) return { outcome: 'aborted' };
    if (!isActiveRunStatus(statusOf(run))) return { outcome: 'terminal', run };
  }
}

export const DOCUMENT_POLL_INTERVAL_MS = 2500;
export const DOCUMENT_POLL_LIMIT_MS = 300_000;

/** A document is still being drafted while its drafting status is "requested" or "running". */
export function isDraftingActive(status: unknown): boolean {
  return status === 'requested' || status === 'running';
}

export type PollOutcome<T> =
  | { outcome: 'done'; value: T }
  | { outcome: 'timeout'; last: T | undefined; error: unknown }
  | { outcome: 'aborted' };

export interface PollUntilOptions<T> {
  load: () => Promise<T>;
  isDone: (value: T) => boolean;
  signal?: AbortSignal;
  intervalMs?: number;
  limitMs?: number;
  sleep?: Sleep;
  now?: () => number;
}

/**
 * Re-reads a resource until it is done or the time limit passes (a document: every 2,500 ms for at
 * most 300 s). A failed read is kept as the last error and the polling goes on.
 */
export async function pollUntil<T>(options: PollUntilOptions<T>): Promise<PollOutcome<T>> {
  const interval = options.intervalMs ?? DOCUMENT_POLL_INTERVAL_MS;
  const limit = options.limitMs ?? DOCUMENT_POLL_LIMIT_MS;
  const sleep = options.sleep ?? abortableSleep;
  const now = options.now ?? Date.now;
  const deadline = now() + limit;
  let last: T | undefined;
  let lastError: unknown;
  for (;;) {
    if (options.signal?.aborted) return { outcome: 'aborted' };
    try {
      last = await options.load();
      lastError = undefined;
      if (options.signal?.aborted) return { outcome: 'aborted' };
      if (options.isDone(last)) return { outcome: 'done', value: last };
    } catch (error) {
      if (options.signal?.aborted) return { outcome: 'aborted' };
      lastError = error;
    }
    if (now() + interval > deadline) return { outcome: 'timeout', last, error: lastError };
    await sleep(interval, options.signal);
  }
}
