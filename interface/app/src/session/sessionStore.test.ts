import { describe, expect, it, vi } from 'vitest';
import { chooseTenant } from './chooseTenant';
import { displayName } from './displayName';
import { SessionStore } from './sessionStore';
import { sessionKeys, type KeyValueStorage } from '../host/storage';
import { browserTokenVault, desktopTokenVault } from './tokenVault';
import type { CurrentUser, IamPort, TenantItem } from './types';

class MemoryStorage implements KeyValueStorage {
  readonly items = new Map<string, string>();
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.items.set(key, value);
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
}

const team: TenantItem = { id: 't-team', name: '  某某律所 ', type: 'team' };
const personal: TenantItem = { id: 't-me', name: '', type: 'personal' };
const user: CurrentUser = { email: 'lawyer@example.com', personalTenantId: 't-me', profile: {} };

function setup(overrides: Partial<IamPort> = {}) {
  const storage = new MemoryStorage();
  const reload = vi.fn();
  const iam: IamPort = {
    login: vi.fn(async () => 'tok-1'),
    logout: vi.fn(async () => undefined),
    me: vi.fn(async () => user),
    myTenants: vi.fn(async () => [personal, team]),
    register: vi.fn(async () => undefined),
    requestEmailCode: vi.fn(async () => ({ verificationId: 'v-1', delivery: 'email' as const })),
    setPassword: vi.fn(async () => undefined),
    resetPassword: vi.fn(async () => undefined),
    setProfile: vi.fn(async () => user),
    acceptInvitation: vi.fn(async () => 'member'),
    ...overrides,
  };
  const store = new SessionStore({ iam: () => iam, vault: browserTokenVault(storage), storage, reload });
  return { store, storage, iam, reload };
}

describe('choosing the tenant at sign-in', () => {
  const cases: Array<[string, TenantItem[], string | null, string | undefined, string | null]> = [
    ['remembered tenant beats a team', [personal, team], 't-me', 't-me', 't-me'],
    ['remembered tenant the account left is ignored', [personal, team], 't-gone', 't-me', 't-team'],
    ['first team when nothing is remembered', [personal, team, { id: 't2', name: 'B', type: 'team' }], null, 't-me', 't-team'],
    ['personal tenant id without any team', [{ id: 'x', name: '', type: 'personal' }], null, 't-me', 't-me'],
    ['first listed without a personal tenant id', [{ id: 'x', name: '', type: 'personal' }], null, undefined, 'x'],
    ['none for an empty list', [], 't-me', undefined, null],
  ];
  it.each(cases)('%s', (_name, tenants, remembered, personalId, expected) => {
    expect(chooseTenant(tenants, remembered, personalId)).toBe(expected);
  });
});

const withoutTenants: Partial<IamPort> = {
  me: vi.fn(async () => ({ email: user.email, profile: {} })),
  myTenants: vi.fn(async () => []),
};

describe('signIn', () => {
  it('stores token, tenant and e-mail, remembers the tenant, and carries the token only while choosing', async () => {
    const seen: Array<string | null> = [];
    const { store, storage, iam } = setup({
      me: vi.fn(async () => {
        seen.push(store.getToken());
        return user;
      }),
    });
    await store.signIn('  lawyer@example.com ', ' secret pass ');
    expect(iam.login).toHaveBeenCalledWith('lawyer@example.com', ' secret pass ');
    expect(seen).toEqual(['tok-1']);
    expect(store.getState()).toMatchObject({ signedIn: true, record: { token: 'tok-1', tenantId: 't-team', email: user.email } });
    expect(Object.fromEntries(storage.items)).toEqual({
      [sessionKeys.token]: 'tok-1',
      [sessionKeys.tenantId]: 't-team',
      [sessionKeys.email]: user.email,
      [sessionKeys.lastTenantId]: 't-team',
    });
    // What sign-in read is cached for the token: no second request.
    expect(await store.currentUser()).toBe(user);
    expect(iam.me).toHaveBeenCalledTimes(1);
  });

  it('uses the remembered tenant on the next sign-in', async () => {
    const { store, storage } = setup();
    storage.setItem(sessionKeys.lastTenantId, 't-me');
    await store.signIn(user.email, 'password1');
    expect(store.getTenantId()).toBe('t-me');
  });

  it.each([
    ['a failing iam.me', { me: vi.fn(async () => Promise.reject(new Error('boom'))) }, 'boom'],
    ['an account without tenants', withoutTenants, '当前账号还没有加入任何团队或律所'],
  ])('leaves nothing stored after %s', async (_name, overrides, message) => {
    const { store, storage } = setup(overrides);
    storage.setItem(sessionKeys.lastTenantId, 'kept');
    const failure = store.signIn(user.email, 'password1');
    await expect(failure).rejects.toThrow(message);
    expect(store.getToken()).toBeNull();
    expect(store.getState().signedIn).toBe(false);
    expect(Object.fromEntries(storage.items)).toEqual({ [sessionKeys.lastTenantId]: 'kept' });
  });

  it('fails with NO_TENANT and status 0 for an account without tenants', async () => {
    const { store } = setup(withoutTenants);
    await expect(store.signIn(user.email, 'password1')).rejects.toMatchObject({ code: 'NO_TENANT', status: 0 });
  });
});

describe('ending a session', () => {
  it('signs out even when the service is unreachable, keeping the remembered tenant', async () => {
    const { store, storage } = setup({ logout: vi.fn(async () => Promise.reject(new TypeError('Failed to fetch'))) });
    await store.signIn(user.email, 'password1');
    const listener = vi.fn();
    store.subscribe(listener);
    await store.signOut();
    expect(store.getState()).toMatchObject({ signedIn: false, user: null, tenants: null });
    expect(Object.fromEntries(storage.items)).toEqual({ [sessionKeys.lastTenantId]: 't-team' });
    expect(listener).toHaveBeenCalled();
  });

  it('clearSession on an empty session announces nothing', () => {
    const { store } = setup();
    const listener = vi.fn();
    store.subscribe(listener);
    store.clearSession();
    expect(listener).not.toHaveBeenCalled();
  });

  it('a result that arrives after the session ended is not cached', async () => {
    let resolveMe: (u: CurrentUser) => void = () => undefined;
    const { store, storage } = setup({ me: vi.fn(() => new Promise<CurrentUser>((r) => (resolveMe = r))) });
    storage.setItem(sessionKeys.token, 'old');
    storage.setItem(sessionKeys.tenantId, 't-team');
    await store.load();
    const pending = store.currentUser();
    store.clearSession();
    resolveMe(user);
    await pending;
    expect(store.getState().user).toBeNull();
  });
});

describe('account operations', () => {
  it('register trims e-mail and code but never the password, then signs in', async () => {
    const { store, iam } = setup();
    await store.register(' lawyer@example.com ', 'v-1', ' 123456 ', ' pass word ');
    expect(iam.register).toHaveBeenCalledWith({ email: 'lawyer@example.com', verificationId: 'v-1', code: '123456', password: ' pass word ' });
    expect(iam.login).toHaveBeenCalledWith('lawyer@example.com', ' pass word ');
    expect(store.getState().signedIn).toBe(true);
  });

  it('switching to the current tenant does nothing; another one is remembered and reloads', async () => {
    const { store, storage, reload } = setup();
    await store.signIn(user.email, 'password1');
    store.switchTenant('t-team');
    expect(reload).not.toHaveBeenCalled();
    store.switchTenant('t-me');
    expect(reload).toHaveBeenCalledTimes(1);
    expect(storage.getItem(sessionKeys.tenantId)).toBe('t-me');
    expect(storage.getItem(sessionKeys.lastTenantId)).toBe('t-me');
  });

  it('loads the current user once for concurrent callers and names a blank tenant 个人空间', async () => {
    const { store, storage, iam } = setup();
    storage.setItem(sessionKeys.token, 'tok-9');
    storage.setItem(sessionKeys.tenantId, 't-me');
    await store.load();
    const [a, b] = await Promise.all([store.currentUser(), store.currentUser()]);
    expect(a).toBe(user);
    expect(b).toBe(user);
    expect(iam.me).toHaveBeenCalledTimes(1);
    expect(await store.currentTenantName()).toBe('个人空间');
    expect(store.getState().tenantName).toBe('个人空间');
  });

  it('treats unreadable storage as signed out', async () => {
    const broken: KeyValueStorage = {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('denied');
      },
      removeItem: () => undefined,
    };
    const store = new SessionStore({ iam: () => setup().iam, vault: browserTokenVault(broken), storage: broken, reload: vi.fn() });
    await store.load();
    expect(store.getState().signedIn).toBe(false);
    await store.signIn(user.email, 'password1');
    expect(store.getState().signedIn).toBe(true);
  });
});

describe('displayName', () => {
  it.each([
    [{ name: '  张三 ' }, 'a@b.cn', '张三'],
    [{ name: '   ' }, ' zhang@b.cn', 'zhang'],
    [{}, '@b.cn', null],
    [undefined, null, null],
  ])('%j with %s gives %s', (profile, email, expected) => {
    expect(displayName(profile, email)).toBe(expected);
  });
});

describe('desktop token vault', () => {
  it('reads, stores and removes the token through the host credential commands', async () => {
    const calls: Array<[string, unknown]> = [];
    const invoke = vi.fn(async (command: string, args?: Record<string, unknown>) => {
      calls.push([command, args]);
      if (command === 'plugin:credentials|get_token') return { token: 'kept' };
      return null;
    });
    const vault = desktopTokenVault(invoke);
    expect(await vault.read()).toBe('kept');
    vault.write('new');
    vault.write(null);
    await vi.waitFor(() => expect(calls).toHaveLength(3));
    expect(calls.slice(1)).toEqual([
      ['plugin:credentials|set_token', { token: 'new' }],
      ['plugin:credentials|delete_token', undefined],
    ]);
  });

  it('tells once a run when the host cannot keep the token past this run', async () => {
    const kept: Record<string, unknown> = { yes: { persistent: true }, no: { persistent: false }, older: null };
    const notKept = vi.fn();
    const vault = desktopTokenVault(async (_command, args) => kept[String(args?.['token'])], notKept);
    for (const token of ['yes', 'older', 'no', 'no', null]) vault.write(token);
    vault.write('no');
    await vi.waitFor(() => expect(notKept).toHaveBeenCalled());
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(notKept).toHaveBeenCalledTimes(1);
  });

  it('counts an unreachable credential store as no token', async () => {
    const vault = desktopTokenVault(async () => Promise.reject(new Error('no secret service')));
    expect(await vault.read()).toBeNull();
    vault.write('x');
  });
});
