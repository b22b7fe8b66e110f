/**
 * The page side of the desktop bridge. The host places `window.__TAVIO_BRIDGE__` before any page
 * script runs; its presence is what desktop mode means. Binary values cross as Uint8Array or
 * ArrayBuffer, never as lists of numbers; how the host encodes them on its wire is its own affair.
 */
export interface HostBridge {
  invoke(command: string, args?: Record<string, unknown>, options?: unknown): Promise<unknown>;
  transformCallback(callback: (payload: unknown) => void, once: boolean): number;
  unregisterCallback(id: number): void;
  readonly currentWindowLabel: string;
}

declare global {
  interface Window {
    __TAVIO_BRIDGE__?: HostBridge;
  }
}

export function hostBridge(): HostBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__TAVIO_BRIDGE__;
}

/** True when the page runs inside the desktop host. */
export function isDesktop(): boolean {
  return hostBridge() !== undefined;
}

export function requireBridge(): HostBridge {
  const bridge = hostBridge();
  if (!bridge) throw new Error('当前不在桌面端，无法调用本机功能');
  return bridge;
}

/** A value that stands in a command's arguments as a short text the host understands. */
export interface BridgeArgument {
  toBridgeArgument(): string;
}

function isBridgeArgument(value: unknown): value is BridgeArgument {
  return typeof value === 'object' && value !== null && typeof (value as Partial<BridgeArgument>).toBridgeArgument === 'function';
}

function isPlainRecord(value: unknown): value is Record<string, unknown> {
  if (typeof value !== 'object' || value === null) return false;
  const prototype: unknown = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
}

/** Replaces channels (at any depth of plain records and lists) by their argument text; bytes stay bytes. */
function prepareArgument(value: unknown): unknown {
  if (isBridgeArgument(value)) return value.toBridgeArgument();
  if (Array.isArray(value)) return value.map(prepareArgument);
  if (isPlainRecord(value)) {
    const prepared: Record<string, unknown> = {};
    for (const [key, member] of Object.entries(value)) prepared[key] = prepareArgument(member);
    return Object.isFrozen(value) ? Object.freeze(prepared) : prepared;
  }
  return value;
}

/**
 * Calls a host command: a local command by name, or a plug-in command "plugin:<name>|<command>".
 * A failing command rejects with the host's own error value (normally a text).
 */
export function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}, options?: unknown): Promise<T> {
  let bridge: HostBridge;
  try {
    bridge = requireBridge();
  } catch (error) {
    return Promise.reject(error);
  }
  const prepared = prepareArgument(args) as Record<string, unknown>;
  const pending = options === undefined ? bridge.invoke(command, prepared) : bridge.invoke(command, prepared, options);
  return pending as Promise<T>;
}
