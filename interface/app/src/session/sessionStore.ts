import { chooseTenant } from './chooseTenant';
import { noTenantAtSignIn } from './errors';
import { readKey, sessionKeys, writeKey, type KeyValueStorage } from '../host/storage';
import type { TokenVault } from './tokenVault';
import type { CurrentUser, EmailCodePurpose, EmailCodeSent, IamPort, SessionRecord, TenantItem, UserProfile } from './types';

/** What screens read from the store; a new object after every announced change. */
export interface SessionState {
  record: SessionRecord;
  signedIn: boolean;
  /** The current user, once loaded for the current token. */
  user: CurrentUser | null;
  /** The current tenant's display name, once loaded for the current token and tenant. */
  tenantName: string | null;
  /** The user's tenants, once loaded for the current token. */
  tenants: TenantItem[] | null;
}

export interface SessionStoreOptions {
  /** The identity operations; a getter because the service client is made after the store. */
  iam: () => IamPort;
  vault: TokenVault;
  storage?: KeyValueStorage | null;
  /** Rebuilds the whole interface (after a tenant switch). */
  reload: () => void;
}

const emptyRecord: SessionRecord = { token: null, tenantId: null, email: null };

interface Cached<T> {
  token: string;
  tenantId?: string | null;
  value: T;
}

export class SessionStore {
  private record: SessionRecord = emptyRecord;
  private transientToken: string | null = null;
  private user: Cached<CurrentUser> | null = null;
  private tenantName: Cached<string> | null = null;
  private tenants: Cached<TenantItem[]> | null = null;
  private userRequest: { token: string; promise: Promise<CurrentUser | null> } | null = null;
  private tenantsRequest: { token: string; promise: Promise<TenantItem[]> } | null = null;
  private listeners = new Set<() => void>();
  private state: SessionState;

  constructor(private readonly options: SessionStoreOptions) {
    this.state = this.buildState();
  }

  /** Reads the persisted record once, at start-up. */
  async load(): Promise<void> {
    const token = await this.options.vault.read();
    this.record = {
      token: token || null,
      tenantId: readKey(sessionKeys.tenantId, this.options.storage) || null,
      email: readKey(sessionKeys.email, this.options.storage) || null,
    };
    this.announce();
  }

  // ---- readers handed to the service client ----

  readonly getToken = (): string | null => this.record.token ?? this.transientToken;
  readonly getTenantId = (): string | null => this.record.tenantId;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getState = (): SessionState => this.state;

  // ---- session lifecycle ----

  /** Drops the session; handed to the client as its reaction to a 401 answer. */
  readonly clearSession = (): void => {
    this.transientToken = null;
    const { token, tenantId, email } = this.record;
    if (token === null && tenantId === null && email === null) return;
    this.setRecord(emptyRecord);
  };

  async signIn(email: string, password: string): Promise<void> {
    const iam = this.options.iam();
    const token = await iam.login(email.trim(), password);
    this.transientToken = token;
    try {
      const user = await iam.me();
      const tenants = await iam.myTenants();
      const tenantId = chooseTenant(tenants, readKey(sessionKeys.lastTenantId, this.options.storage), user.personalTenantId);
      if (!tenantId) throw noTenantAtSignIn();
      writeKey(sessionKeys.lastTenantId, tenantId, this.options.storage);
      this.setRecord({ token, tenantId, email: user.email });
      // What sign-in just read is valid for the new token: keep it instead of asking again.
      this.user = { token, value: user };
      this.tenants = { token, value: tenants };
      this.announce();
    } finally {
      this.transientToken = null;
    }
  }

  async signOut(): Promise<void> {
    try {
      await this.options.iam().logout();
    } catch {
      // The service may be unreachable or the token already expired: the
      // session on this machine ends either way.
    }
    this.clearSession();
  }

  async register(email: string, verificationId: string, code: string, password: string): Promise<void> {
    const trimmed = email.trim();
    await this.options.iam().register({ email: trimmed, verificationId, code: code.trim(), password });
    await this.signIn(trimmed, password);
  }

  async resetPassword(email: string, verificationId: string, code: string, password: string): Promise<void> {
    await this.options.iam().resetPassword({ email: email.trim(), verificationId, code: code.trim(), password });
  }

  async changePassword(verificationId: string, code: string, password: string): Promise<void> {
    await this.options.iam().setPassword({ verificationId, code: code.trim(), password });
  }

  requestEmailCode(email: string, purpose: EmailCodePurpose): Promise<EmailCodeSent> {
    return this.options.iam().requestEmailCode(email.trim(), purpose);
  }

  /** Joins a firm by invitation code and yields the role granted; the current tenant stays. */
  async joinTenant(code: string): Promise<string> {
    const role = await this.options.iam().acceptInvitation(code.trim());
    // The account now belongs to one more tenant: the cached list is stale.
    const token = this.record.token;
    if (token && this.tenants?.token === token) {
      this.tenants = null;
      void this.myTenantList();
    }
    return role;
  }

  async updateProfile(changes: UserProfile): Promise<CurrentUser> {
    const user = await this.options.iam().setProfile(changes);
    const token = this.record.token;
    if (token) {
      this.user = { token, value: user };
      this.announce();
    }
    return user;
  }

  switchTenant(tenantId: string): void {
    if (!this.state.signedIn || tenantId === this.record.tenantId) return;
    writeKey(sessionKeys.lastTenantId, tenantId, this.options.storage);
    this.setRecord({ ...this.record, tenantId });
    this.options.reload();
  }

  // ---- cached background loads (failures are silent) ----

  currentUser(): Promise<CurrentUser | null> {
    const token = this.record.token;
    if (!token) return Promise.resolve(null);
    if (this.user?.token === token) return Promise.resolve(this.user.value);
    if (this.userRequest?.token === token) return this.userRequest.promise;
    const promise = this.options
      .iam()
      .me()
      .then((user) => {
        if (this.record.token === token) {
          this.user = { token, value: user };
          this.announce();
        }
        return user;
      })
      .catch(() => null)
      .finally(() => {
        if (this.userRequest?.promise === promise) this.userRequest = null;
      });
    this.userRequest = { token, promise };
    return promise;
  }

  async currentTenantName(): Promise<string | null> {
    const { token, tenantId } = this.record;
    if (!token || !tenantId) return null;
    if (this.tenantName?.token === token && this.tenantName.tenantId === tenantId) return this.tenantName.value;
    try {
      const tenants = await this.loadTenants(token);
      if (this.record.token !== token || this.record.tenantId !== tenantId) return null;
      const name = tenants.find((t) => t.id === tenantId)?.name?.trim() || '个人空间';
      this.tenantName = { token, tenantId, value: name };
      this.announce();
      return name;
    } catch {
      return null;
    }
  }

  async myTenantList(): Promise<TenantItem[] | null> {
    const token = this.record.token;
    if (!token) return null;
    if (this.tenants?.token === token) return this.tenants.value;
    try {
      return await this.loadTenants(token);
    } catch {
      // The list stays as it was.
      return this.tenants?.token === token ? this.tenants.value : null;
    }
  }

  /** One shared `iam.myTenants` request per token; the answer refreshes the cached list. */
  private loadTenants(token: string): Promise<TenantItem[]> {
    if (this.tenantsRequest?.token === token) return this.tenantsRequest.promise;
    const promise = this.options
      .iam()
      .myTenants()
      .then((tenants) => {
        if (this.record.token === token) {
          this.tenants = { token, value: tenants };
          this.announce();
        }
        return tenants;
      })
      .finally(() => {
        if (this.tenantsRequest?.promise === promise) this.tenantsRequest = null;
      });
    this.tenantsRequest = { token, promise };
    return promise;
  }

  // ---- record and announcements ----

  private setRecord(next: SessionRecord): void {
    const previous = this.record;
    this.record = next;
    if (previous.token !== next.token) {
      this.options.vault.write(next.token);
      // Everything cached belonged to the old token.
      this.user = null;
      this.tenantName = null;
      this.tenants = null;
      this.userRequest = null;
      this.tenantsRequest = null;
    }
    if (previous.tenantId !== next.tenantId) writeKey(sessionKeys.tenantId, next.tenantId, this.options.storage);
    if (previous.email !== next.email) writeKey(sessionKeys.email, next.email, this.options.storage);
    this.announce();
  }

  private buildState(): SessionState {
    const { token, tenantId } = this.record;
    return {
      record: this.record,
      signedIn: Boolean(token) && Boolean(tenantId),
      user: token && this.user?.token === token ? this.user.value : null,
      tenantName:
        token && this.tenantName?.token === token && this.tenantName.tenantId === tenantId ? this.tenantName.value : null,
      tenants: token && this.tenants?.token === token ? this.tenants.value : null,
    };
  }

  private announce(): void {
    this.state = this.buildState();
    for (const listener of [...this.listeners]) listener();
  }
}
