export interface SessionRecord {
  token: string | null;
  tenantId: string | null;
  email: string | null;
}

export interface UserProfile {
  name?: string;
  firm?: string;
  licenseNo?: string;
  phone?: string;
  title?: string;
}

export const profileMembers = ['name', 'firm', 'licenseNo', 'phone', 'title'] as const;
export type ProfileMember = (typeof profileMembers)[number];

export interface CurrentUser {
  email: string;
  personalTenantId?: string;
  profile: UserProfile;
}

export interface TenantItem {
  id: string;
  name: string;
  type: string;
}

export type EmailCodePurpose = 'registration' | 'password';

/** A sent code: the id to submit with it, and where the code went ("console": the local service's terminal). */
export interface EmailCodeSent {
  verificationId: string;
  delivery: 'console' | 'email';
}

/** The identity operations the session needs, in the shape the store calls them. */
export interface IamPort {
  login(email: string, password: string): Promise<string>;
  logout(): Promise<void>;
  me(): Promise<CurrentUser>;
  myTenants(): Promise<TenantItem[]>;
  register(input: { email: string; verificationId: string; code: string; password: string }): Promise<void>;
  requestEmailCode(email: string, purpose: EmailCodePurpose): Promise<EmailCodeSent>;
  setPassword(input: { verificationId: string; code: string; password: string }): Promise<void>;
  resetPassword(input: { email: string; verificationId: string; code: string; password: string }): Promise<void>;
  setProfile(changes: UserProfile): Promise<CurrentUser>;
  acceptInvitation(code: string): Promise<string>;
}
