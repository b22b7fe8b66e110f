import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { localValue } from './support/browser';
import { serverAndBrowser } from './support/suite';
import { signIn, signOutFromMenu } from './support/ui';

const env = serverAndBrowser();

const settings = (page: Page) => page.getByRole('region', { name: '设置' });

async function openAccountSettings(page: Page): Promise<void> {
  await page.keyboard.press('Control+,');
  await settings(page).getByRole('button', { name: '账号', exact: true }).click();
}

describe('account dialogs', () => {
  it('edits the profile, joins a firm by invitation and changes the password', async (context) => {
    const email = 'account@example.com';
    await env.server.register(email, 'first-password');
    await env.server.register('owner@example.com', 'owner-password');
    const ownerToken = await env.server.login('owner@example.com', 'owner-password');
    const firm = await env.server.call('POST', '/api/iam/tenants', { name: '某某律师事务所' }, ownerToken);
    const firmId = (firm.data as { id?: string }).id ?? '';
    expect(firmId).not.toBe('');

    const { page } = await env.page(context, 'account-dialogs');
    await signIn(page, email, 'first-password');
    await openAccountSettings(page);

    // Profile: only changed members are sent; the name feeds the avatar and the rows.
    await settings(page).getByRole('button', { name: '编辑…' }).click();
    const profile = page.getByRole('dialog', { name: '编辑个人资料' });
    expect(await profile.getByRole('button', { name: '保存' }).isDisabled()).toBe(true);
    await profile.getByLabel('姓名').fill(' 张三 ');
    await profile.getByRole('button', { name: '保存' }).click();
    await page.getByText('资料已保存').waitFor();
    await profile.waitFor({ state: 'detached' });
    await settings(page).getByText('张三', { exact: true }).waitFor();
    expect(await page.getByRole('button', { name: '账号菜单' }).textContent()).toBe('张');

    // Join a firm with the code from the invitation e-mail; the current tenant stays.
    const tenantBefore = await localValue(page, 'tavio.auth.tenantId');
    let mark = env.server.mark();
    const invited = await env.server.call('POST', `/api/iam/tenants/${firmId}/invitations`, { email }, ownerToken);
    expect(invited.status).toBeLessThan(300);
    const invitation = await env.server.codeFor('邀请码', email, mark);
    await settings(page).getByRole('button', { name: '输入邀请码…' }).click();
    const join = page.getByRole('dialog', { name: '加入律所' });
    await join.getByLabel('邀请码').fill(`  ${invitation} `);
    await join.getByRole('button', { name: '加入律所' }).click();
    await page.getByText(/^已加入律所 · 角色 /).waitFor();
    expect(await localValue(page, 'tavio.auth.tenantId')).toBe(tenantBefore);
    await settings(page).getByLabel('所在律所').waitFor();

    // Change the password with a code sent to the login address.
    await settings(page).getByRole('button', { name: '修改…' }).click();
    const change = page.getByRole('dialog', { name: '修改密码' });
    mark = env.server.mark();
    await change.getByRole('button', { name: '发送验证码' }).click();
    await change.getByText(/形如「\[密码验证码\] 邮箱: 123456」/).waitFor();
    const code = await env.server.codeFor('密码验证码', email, mark);
    await change.getByLabel('验证码').fill(code);
    await change.getByLabel('新密码（至少 8 位）').fill('second-password');
    await change.getByLabel('确认新密码').fill('second-passwort');
    await change.getByRole('button', { name: '确认修改' }).click();
    await change.getByRole('alert').filter({ hasText: '两次输入的密码不一致' }).waitFor();
    await change.getByLabel('确认新密码').fill('second-password');
    await change.getByRole('button', { name: '确认修改' }).click();
    await page.getByText('密码已修改').waitFor();
    await change.waitFor({ state: 'detached' });
    expect(await localValue(page, 'tavio.auth.token')).toBeTruthy();

    await page.keyboard.press('Escape');
    await settings(page).waitFor({ state: 'detached' });
    await signOutFromMenu(page);
    await signIn(page, email, 'second-password');
  });
});
