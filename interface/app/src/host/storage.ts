// Small records of the interface live in the web view's local storage. Storage
// that cannot be read counts as absent and a failed write is ignored: a full or
// disabled storage must never break signing in or changing a preference.

export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

function defaultStorage(): KeyValueStorage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function readKey(key: string, storage: KeyValueStorage | null = defaultStorage()): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Writes `value` under `key`; null removes the entry. */
export function writeKey(key: string, value: string | null, storage: KeyValueStorage | null = defaultStorage()): void {
  try {
    if (value === null) storage?.removeItem(key);
    else storage?.setItem(key, value);
  } catch {
    // A failed write leaves the in-memory value in charge.
  }
}

export const sessionKeys = {
  token: 'tavio.auth.token',
  tenantId: 'tavio.auth.tenantId',
  email: 'tavio.auth.email',
  lastTenantId: 'tavio.auth.lastTenantId',
} as const;
