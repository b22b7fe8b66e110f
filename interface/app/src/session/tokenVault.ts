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

/** Shown once a run when the system keyring cannot keep the token. */
export const TOKEN_NOT_KEPT_NOTICE =
  '系统密钥环不可用，本次登录不会被记住：关闭 Tavio 后需要重新登录。登录凭据只保存在本次运行的内存中，不会写入磁盘；在系统中启用密钥环服务（如 GNOME 密钥环或 KWallet）后，登录即可保留。';

/**
 * The token in the platform credential store. The host answers a stored token with
 * whether it will outlive this run; when it will not, `onNotKept` is called, once.
 */
export function desktopTokenVault(invoke: HostInvoke, onNotKept: () => void = () => undefined): TokenVault {
  // Writes are chained so that a sign-in followed at once by a sign-out reaches
  // the credential store in that order.
  let queue: Promise<unknown> = Promise.resolve();
  let told = false;
  const store = async (token: string) => {
    const answer = await invoke(credentialCommands.set, { token });
    const persistent = typeof answer === 'object' && answer !== null ? (answer as { persistent?: unknown }).persistent : undefined;
    if (persistent === false && !told) {
      told = true;
      onNotKept();
    }
  };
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
        .then(() => (token === null ? invoke(credentialCommands.remove) : store(token)))
        .catch(() => undefined);
    },
  };
}
