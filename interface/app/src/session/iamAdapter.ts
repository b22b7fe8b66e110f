import { profileMembers, type CurrentUser, type EmailCodePurpose, type IamPort, type TenantItem, type UserProfile } from './types';

/** The identity operations of the service client, as far as the session uses them. */
export interface IamClient {
  login(credentials: { email: string; password: string }): Promise<unknown>;
  logout(): Promise<unknown>;
  me(): Promise<unknown>;
  myTenants(): Promise<unknown>;
  register(body: { email: string; verificationId: string; code: string; password: string }): Promise<unknown>;
  setPassword(body: { verificationId: string; code: string; password: string }): Promise<unknown>;
  resetPassword(body: { email: string; verificationId: string; code: string; password: string }): Promise<unknown>;
  setProfile(changes: Record<string, unknown>): Promise<unknown>;
  acceptInvitation(token: string): Promise<unknown>;
  requestEmailCode(email: string, purpose: EmailCodePurpose): Promise<unknown>;
}

// Answers of the service are outside input: each is checked here, and an
// answer that lacks what the session needs fails with a sentence the screen can show.

type Json = Record<string, unknown>;

function isObject(value: unknown): value is Json {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function invalid(what: string): Error {
  return new Error(`服务返回的${what}无效`);
}

function nonEmptyText(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

export function readCurrentUser(value: unknown): CurrentUser {
  if (!isObject(value)) throw invalid('账号信息');
  const email = nonEmptyText(value.email);
  if (!email) throw invalid('账号信息');
  const profile: UserProfile = {};
  if (isObject(value.profile)) {
    for (const member of profileMembers) {
      const text = value.profile[member];
      if (typeof text === 'string') profile[member] = text;
    }
  }
  const user: CurrentUser = { email, profile };
  const personalTenantId = nonEmptyText(value.personalTenantId);
  if (personalTenantId) user.personalTenantId = personalTenantId;
  return user;
}

export function readTenantList(value: unknown): TenantItem[] {
  if (!Array.isArray(value)) throw invalid('团队列表');
  return value.flatMap((item) => {
    if (!isObject(item)) return [];
    const id = nonEmptyText(item.id);
    if (!id) return [];
    return [{ id, name: typeof item.name === 'string' ? item.name : '', type: typeof item.type === 'string' ? item.type : '' }];
  });
}

function member(value: unknown, name: string, what: string): string {
  const text = isObject(value) ? nonEmptyText(value[name]) : null;
  if (!text) throw invalid(what);
  return text;
}

export function iamPort(client: IamClient): IamPort {
  return {
    login: async (email, password) => member(await client.login({ email, password }), 'token', '登录结果'),
    logout: async () => {
      await client.logout();
    },
    me: async () => readCurrentUser(await client.me()),
    myTenants: async () => readTenantList(await client.myTenants()),
    register: async (input) => {
      await client.register(input);
    },
    requestEmailCode: async (email, purpose) => {
      const answer: unknown = await client.requestEmailCode(email, purpose);
      // A service that does not say how it delivers codes sends e-mail.
      const delivery = isObject(answer) && answer.delivery === 'console' ? 'console' : 'email';
      return { verificationId: member(answer, 'verificationId', '验证码请求结果'), delivery };
    },
    setPassword: async (input) => {
      await client.setPassword(input);
    },
    resetPassword: async (input) => {
      await client.resetPassword(input);
    },
    setProfile: async (changes) => readCurrentUser(await client.setProfile({ ...changes })),
    acceptInvitation: async (code) => member(await client.acceptInvitation(code), 'role', '加入结果'),
  };
}
