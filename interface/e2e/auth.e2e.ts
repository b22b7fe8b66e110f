import { describe, expect, it, type TestContext } from 'vitest';
import { localValue, type Session } from './support/browser';
import { serverAndBrowser } from './support/suite';
import { signIn, signOutFromMenu } from './support/ui';

const env = serverAndBrowser();

function freshPage(context: TestContext, name: string): Promise<Session> {
  return env.page(context, name);
}

async function tenantsOf(email: string, password: string) {
  const token = await env.server.login(email, password);
  const answer = await env.server.call('GET', '/api/iam/users/me/tenants', undefined, token);
  return { token, tenants: answer.data as Array<{ id: string; name: string; type: string }> };
}

describe('sign-in screens in browser mode', () => {
  it('registers with the code printed on the service console and lands signed in', async (context) => {
    const { page, pageErrors } = await freshPage(context, 'register');
    const email = 'register@example.com';
    await page.getByRole('button', { name: '没有账号？邮箱注册' }).click();
    await expect(page.getByRole('heading', { name: '注册Tavio' }).isVisible()).resolves.toBe(true);
    await page.getByLabel('邮箱').fill(email);

    const mark = env.server.mark();
    await page.getByRole('button', { name: '发送验证码' }).click();
    // The local service prints the code instead of mailing it, and the page says where to look.
    await page.getByText('本机服务不发送邮件：验证码已打印在运行本机服务（make run）的终端窗口里，形如「[注册验证码] 邮箱: 123456」').waitFor();
    const resend = page.getByRole('button', { name: /秒后重发$/ });
    // The exact second is checked by the unit test; here the countdown must have started from 60.
    const secondsLeft = Number((await resend.textContent())?.match(/^(\d+) 秒后重发$/)?.[1]);
    expect(secondsLeft).toBeGreaterThan(50);
    expect(secondsLeft).toBeLessThanOrEqual(60);
    expect(await resend.isDisabled()).toBe(true);
    expect(await page.getByLabel('邮箱').isDisabled()).toBe(true);
    const code = await env.server.codeFor('注册验证码', email, mark);

    await page.getByLabel('验证码').fill(code);
    await page.getByLabel('密码（至少 8 位）').fill('1234567');
    await page.getByLabel('确认密码').fill('1234567');
    await page.getByRole('button', { name: '注册并登录' }).click();
    await page.getByRole('alert').filter({ hasText: '密码至少 8 位' }).waitFor();

    await page.getByLabel('密码（至少 8 位）').fill('pass word 8');
    await page.getByLabel('确认密码').fill('pass word 8');
    await page.getByRole('button', { name: '注册并登录' }).click();
    await page.getByRole('navigation', { name: '主导航' }).waitFor();
    await page.getByRole('heading', { name: '工作台' }).waitFor();

    const { tenants } = await tenantsOf(email, 'pass word 8');
    expect(await localValue(page, 'tavio.auth.email')).toBe(email);
    expect(await localValue(page, 'tavio.auth.tenantId')).toBe(tenants[0]?.id);
    expect(await localValue(page, 'tavio.auth.lastTenantId')).toBe(tenants[0]?.id);
    expect(await localValue(page, 'tavio.auth.token')).toBeTruthy();
    expect(pageErrors).toEqual([]);
  });

  it('checks the e-mail before sending and shows the service error for a wrong password', async (context) => {
    const { page } = await freshPage(context, 'login-errors');
    await env.server.register('wrong@example.com', 'right-password');
    await page.getByLabel('邮箱').fill('not-an-address');
    await page.getByLabel('密码', { exact: true }).fill('whatever1');
    await page.getByRole('button', { name: '登录', exact: true }).click();
    await page.getByRole('alert').filter({ hasText: '请输入正确的邮箱地址' }).waitFor();

    await page.getByLabel('邮箱').fill('wrong@example.com');
    await page.getByLabel('密码', { exact: true }).fill('wrong-password');
    await page.getByRole('button', { name: '登录', exact: true }).click();
    const alert = page.getByRole('alert');
    await alert.waitFor();
    expect(await alert.textContent()).not.toBe('请输入正确的邮箱地址');
    expect(await localValue(page, 'tavio.auth.token')).toBeNull();
  });

  it('resets a forgotten password with the e-mail typed on the login screen', async (context) => {
    const { page } = await freshPage(context, 'forgot-password');
    const email = 'forgot@example.com';
    await env.server.register(email, 'old-password');
    await page.getByLabel('邮箱').fill(email);
    await page.getByRole('button', { name: '忘记密码？' }).click();
    await page.getByRole('heading', { name: '重设密码' }).waitFor();
    expect(await page.getByLabel('邮箱').inputValue()).toBe(email);

    const mark = env.server.mark();
    await page.getByRole('button', { name: '发送验证码' }).click();
    const code = await env.server.codeFor('密码验证码', email, mark);
    await page.getByLabel('验证码').fill(` ${code} `);
    await page.getByLabel('新密码（至少 8 位）').fill('new-password');
    await page.getByLabel('确认新密码').fill('new-password');
    await page.getByRole('button', { name: '重设密码' }).click();
    await page.getByText('密码已重设，请用新密码登录').waitFor();
    await page.getByRole('button', { name: '登录', exact: true }).waitFor();
    await signIn(page, email, 'new-password');
  });

  it('signs into the remembered tenant, else the first team', async (context) => {
    const { page } = await freshPage(context, 'remembered-tenant');
    const email = 'tenants@example.com';
    const password = 'tenant-pass-1';
    await env.server.register(email, password);
    const { token } = await tenantsOf(email, password);
    const created = await env.server.call('POST', '/api/iam/tenants', { name: '某某律师事务所' }, token);
    expect(created.status).toBeLessThan(300);
    const { tenants } = await tenantsOf(email, password);
    const team = tenants.find((t) => t.type === 'team');
    const personal = tenants.find((t) => t.type === 'personal');
    expect(team && personal).toBeTruthy();

    const cases: Array<[string | null, string | undefined]> = [
      [null, team?.id],
      [personal?.id ?? null, personal?.id],
      ['a-tenant-the-account-left', team?.id],
    ];
    for (const [remembered, expected] of cases) {
      await page.evaluate((value) => {
        if (value === null) window.localStorage.removeItem('tavio.auth.lastTenantId');
        else window.localStorage.setItem('tavio.auth.lastTenantId', value);
      }, remembered);
      await signIn(page, email, password);
      expect(await localValue(page, 'tavio.auth.tenantId')).toBe(expected);
      expect(await localValue(page, 'tavio.auth.lastTenantId')).toBe(expected);
      await signOutFromMenu(page);
    }
  });

  it('signs out even while the service is unreachable', async (context) => {
    const { page } = await freshPage(context, 'offline-sign-out');
    const email = 'offline@example.com';
    await env.server.register(email, 'offline-pass');
    await signIn(page, email, 'offline-pass');
    const remembered = await localValue(page, 'tavio.auth.lastTenantId');

    await env.server.stop();
    try {
      await signOutFromMenu(page);
      expect(await localValue(page, 'tavio.auth.token')).toBeNull();
      expect(await localValue(page, 'tavio.auth.tenantId')).toBeNull();
      expect(await localValue(page, 'tavio.auth.email')).toBeNull();
      expect(await localValue(page, 'tavio.auth.lastTenantId')).toBe(remembered);
    } finally {
      await env.server.start();
    }
  });

  it('names the stopped local service and how to start it', async (context) => {
    const { page } = await freshPage(context, 'service-stopped');
    await env.server.stop();
    try {
      await page.getByLabel('邮箱').fill('stopped@example.com');
      await page.getByLabel('密码', { exact: true }).fill('whatever1');
      await page.getByRole('button', { name: '登录', exact: true }).click();
      const alert = page.getByRole('alert').filter({ hasText: '无法连接本机服务' });
      await alert.waitFor();
      expect(await alert.textContent()).toContain(`无法连接本机服务（127.0.0.1:${env.server.port}）`);
      expect(await alert.textContent()).toContain('make run');
    } finally {
      await env.server.start();
    }
  });

  it('returns to the sign-in screen when the service answers 401', async (context) => {
    const { page } = await freshPage(context, 'expired-session');
    const email = 'expired@example.com';
    await env.server.register(email, 'expired-pass');
    await signIn(page, email, 'expired-pass');

    // The session ends elsewhere (for example a password reset on another device).
    const token = await localValue(page, 'tavio.auth.token');
    const revoked = await env.server.call('DELETE', '/api/iam/sessions/current', undefined, token ?? '');
    expect(revoked.status).toBeLessThan(300);

    // The next authenticated call (the palette reads the service's calculators as it opens) is answered 401.
    await page.keyboard.press('Control+K');
    await page.getByRole('button', { name: '登录', exact: true }).waitFor();
    expect(await page.getByLabel('邮箱').inputValue()).toBe('');
    expect(await localValue(page, 'tavio.auth.token')).toBeNull();
  });
});
