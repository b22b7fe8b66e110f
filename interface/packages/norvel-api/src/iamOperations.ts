import type { Send } from './send.ts';
import type { JsonRecord, Page, PageQuery } from './types.ts';

export interface LoginAnswer {
  token: string;
  [member: string]: unknown;
}

export interface TenantSummary {
  id: string;
  name: string;
  type: string;
}

/** Identity operations; never tenant-scoped, so they work before a tenant is chosen. */
export function iamOperations(send: Send) {
  return {
    login: <T = LoginAnswer>(credentials: { email: string; password: string }) =>
      send<T>('iam.login', {}, { body: { email: credentials.email, method: 'password', password: credentials.password } }),
    logout: <T = unknown>() => send<T>('iam.logout'),
    me: <T = JsonRecord>() => send<T>('iam.me'),
    myTenants: <T = TenantSummary[]>() => send<T>('iam.myTenants'),
    register: <T = unknown>(body: { email: string; verificationId: string; code: string; password: string }) =>
      send<T>('iam.register', {}, { body }),
    setPassword: <T = unknown>(body: { verificationId: string; code: string; password: string }) =>
      send<T>('iam.setPassword', {}, { body }),
    resetPassword: <T = unknown>(body: { email: string; verificationId: string; code: string; password: string }) =>
      send<T>('iam.resetPassword', {}, { body }),
    setProfile: <T = JsonRecord>(changes: JsonRecord) => send<T>('iam.setProfile', {}, { body: changes }),
    acceptInvitation: <T = { role: string }>(token: string) => send<T>('iam.acceptInvitation', {}, { body: { token } }),
    requestEmailCode: <T = { verificationId: string }>(email: string, purpose: 'registration' | 'password') =>
      send<T>('iam.requestEmailCode', {}, { body: { email, purpose } }),
    roles: <T = unknown>() => send<T>('iam.roles'),
    tenantAccess: <T = { role: string }>(tenantId: string) => send<T>('iam.tenantAccess', { tenantId }),
    tenants: {
      create: <T = JsonRecord>(name: string) => send<T>('iam.tenants.create', {}, { body: { name } }),
      get: <T = JsonRecord>(tenantId: string) => send<T>('iam.tenants.get', { tenantId }),
      rename: <T = JsonRecord>(tenantId: string, name: string) => send<T>('iam.tenants.rename', { tenantId }, { body: { name } }),
      listMembers: <T = Page<JsonRecord>>(tenantId: string, query?: PageQuery) =>
        send<T>('iam.tenants.listMembers', { tenantId }, { query: query ?? null }),
      setMemberRole: <T = unknown>(tenantId: string, userId: string, role: string) =>
        send<T>('iam.tenants.setMemberRole', { tenantId, userId }, { body: { role } }),
      removeMember: <T = unknown>(tenantId: string, userId: string) => send<T>('iam.tenants.removeMember', { tenantId, userId }),
      listInvitations: <T = Page<JsonRecord>>(tenantId: string, query?: PageQuery) =>
        send<T>('iam.tenants.listInvitations', { tenantId }, { query: query ?? null }),
      invite: <T = JsonRecord>(tenantId: string, email: string) => send<T>('iam.tenants.invite', { tenantId }, { body: { email } }),
      revokeInvitation: <T = unknown>(tenantId: string, invitationId: string) =>
        send<T>('iam.tenants.revokeInvitation', { tenantId, invitationId }),
    },
  };
}
