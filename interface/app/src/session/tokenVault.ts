import { readKey, sessionKeys, writeKey, type KeyValueStorage } from '../host/storage';

/**
 * Where the session token is kept between runs. In the browser it is a
 * local-storage entry; on the desktop it is the platform credential store,
 * reached through the host, so the token never lands in a plain file.
 */
export interface TokenVault {
  read(): Promise<string | null>;
  /** Stores the token, or removes it for null. Failures are ignored. */
  write(token: string | null): void;
}

export function browserTokenVault(storage?: KeyValueStorage | null): TokenVault {
  return {
    read: async () => readKey(sessionKeys.token, storage),
    write: (token) => writeKey(sessionKeys.token, token, storage),
  };
}

export type HostInvoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

export const credentialCommands = {
  get: 'plugin:credentials|get_token',
  set: 'plugin:credentials|set_token',
  remove: 'plugin:credentials|delete_token',
} as const;

export function desktopTokenVault(invoke: HostInvoke): TokenVault {
  // Writes are chained so that a sign-in followed at once by a sign-out reaches
  // the credential store in that order.
  let queue: Promise<unknown> = Promise.resolve();
  return {
    read: async () => {
      try {
        const answer = await invoke(credentialCommands.get);
        // The host answers the token text, or a record holding it; null when none is stored.
        const value = typeof answer === 'object' && answer !== null ? (answer as { token?: unknown }).token : answer;
        return typeof value === 'string' && value !== '' ? value : null;
      } catch {
        return null;
      }
    },
    write: (token) => {
      queue = queue
        .then(() => (token === null ? invoke(credentialCommands.remove) : invoke(credentialCommands.set, { token })))
        .catch(() => undefined);
    },
  };
}
