import { describe, expect, it } from 'vitest';
import type { SessionState } from '../session/sessionStore';
import { accountLine, avatarLetter } from './AccountMenu';
import { caseBadge } from './Rail';

function session(part: { email?: string | null; tenantId?: string | null; name?: string; firm?: string; tenantName?: string | null }): SessionState {
  const email = part.email === undefined ? 'li.si@example.com' : part.email;
  return {
    record: { token: 't', tenantId: part.tenantId === undefined ? 'ten' : part.tenantId, email },
    signedIn: true,
    user: email ? { email, profile: { name: part.name, firm: part.firm } } : null,
    tenantName: part.tenantName ?? null,
    tenants: null,
  };
}

describe('rail texts', () => {
  it.each([
    [0, null],
    [7, '7'],
    [99, '99'],
    [120, '99+'],
  ])('%d cases badge %s', (count, expected) => {
    expect(caseBadge(count)).toBe(expected);
  });

  it.each([
    ['the name', session({ name: ' 张三' }), '张'],
    ['the e-mail', session({}), 'L'],
    ['the product', session({ email: null }), 'T'],
  ])('avatar letter from %s', (_name, state, expected) => {
    expect(avatarLetter(state)).toBe(expected);
  });

  it.each([
    ['firm from the profile, after the e-mail when a name is shown', session({ name: '张三', firm: '某所' }), 'li.si@example.com · 某所'],
    ['tenant name without a firm', session({ tenantName: '个人空间' }), '个人空间'],
    ['a dash while the tenant name loads', session({}), '—'],
    ['no tenant', session({ tenantId: null }), '未加入律所'],
  ])('account line: %s', (_name, state, expected) => {
    expect(accountLine(state)).toBe(expected);
  });
});
