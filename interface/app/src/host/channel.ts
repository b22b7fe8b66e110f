import { requireBridge, type BridgeArgument } from './bridge.ts';

interface ChannelRecord {
  index: number;
  message?: unknown;
  end?: unknown;
}

function readRecord(payload: unknown): ChannelRecord | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const record = payload as Record<string, unknown>;
  const index = record.index;
  if (typeof index !== 'number' || !Number.isInteger(index) || index < 0) return null;
  return record as unknown as ChannelRecord;
}

/**
 * An ordered stream of messages from the host. The host may call back out of order; messages are
 * handed over exactly once, in index order, and the callback is released after the last one.
 */
export class HostChannel<T = unknown> implements BridgeArgument {
  readonly id: number;
  onmessage: (message: T) => void;
  #nextIndex = 0;
  #early = new Map<number, T>();
  #endIndex: number | undefined;
  #closed = false;

  constructor(onmessage?: (message: T) => void) {
    this.onmessage = onmessage ?? (() => {});
    this.id = requireBridge().transformCallback((payload) => this.#receive(payload), false);
  }

  get closed(): boolean {
    return this.#closed;
  }

  #receive(payload: unknown): void {
    const record = readRecord(payload);
    if (!record || this.#closed) return;
    if ('end' in record && record.end !== undefined && record.end !== false) {
      if (record.index === this.#nextIndex) this.#close();
      else this.#endIndex = record.index;
      return;
    }
    if (record.index === this.#nextIndex) {
      this.#deliver(record.message as T);
      while (this.#early.has(this.#nextIndex)) {
        const message = this.#early.get(this.#nextIndex) as T;
        this.#early.delete(this.#nextIndex);
        this.#deliver(message);
      }
      if (this.#nextIndex === this.#endIndex) this.#close();
    } else if (record.index > this.#nextIndex) {
      this.#early.set(record.index, record.message as T);
    }
    // An index already delivered is a repeat and is dropped.
  }

  #deliver(message: T): void {
    this.#nextIndex += 1;
    this.onmessage(message);
  }

  #close(): void {
    this.#closed = true;
    this.#early.clear();
    requireBridge().unregisterCallback(this.id);
  }

  toBridgeArgument(): string {
    return `__CHANNEL__:${this.id}`;
  }

  toJSON(): string {
    return this.toBridgeArgument();
  }
}
