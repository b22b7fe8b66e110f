import type { Page } from 'playwright-core';
import { describe, expect, it, type TestContext } from 'vitest';
import { openPage, screenshotOnFailure } from './support/browser';
import { serverAndBrowser } from './support/suite';
import { signIn } from './support/ui';

const email = 'tools@example.com';
const password = 'tools-pass-1';
const env = serverAndBrowser({ email, password });

async function signedInPage(context: TestContext, name: string): Promise<{ page: Page; pageErrors: string[] }> {
  const session = await openPage(env.browser, env.server.origin);
  context.onTestFailed(() => screenshotOnFailure(session.page, name));
  context.onTestFinished(() => session.context.close());
  await signIn(session.page, email, password);
  return session;
}

describe('tools', () => {
  it('opens a tool in the drawer from the palette and computes the period as the user types', async (context) => {
    const { page, pageErrors } = await signedInPage(context, 'tool-drawer');
    await page.keyboard.press('Control+K');
    await page.getByPlaceholder('搜索案件、文书、材料、页面与操作…').fill('期限');
    await page.getByRole('dialog', { name: '命令面板' }).getByRole('option', { name: '期限与时效' }).click();

    const drawer = page.getByRole('dialog', { name: '期限与时效' });
    await drawer.waitFor();
    await drawer.getByText('结果按公开费率与法定规则估算，仅供参考 · Esc 关闭').waitFor();
    const value = drawer.getByTestId('calc-value');
    await drawer.getByText('填写起算事件日后自动推算，支持「今天 / 下周一 / 7月26」').waitFor();

    // "2026-07-1" is already a date (1 July): the due date follows every keystroke.
    const start = drawer.getByLabel('起算事件日');
    await start.pressSequentially('2026-07-1');
    await expect.poll(() => value.textContent()).toBe('2026-07-16周四');
    await start.press('7');
    await expect.poll(() => value.textContent()).toBe('2026-08-03周一');
    await drawer.getByText('周末已顺延').waitFor();

    // Another period by keyboard: the chips are one radio group.
    await drawer.getByRole('radio', { name: '上诉期 · 判决 15日' }).focus();
    await page.keyboard.press('ArrowRight');
    expect(await drawer.getByRole('radio', { name: '上诉期 · 裁定 10日' }).getAttribute('aria-checked')).toBe('true');
    await expect.poll(() => value.textContent()).toBe('2026-07-27周一');

    await page.keyboard.press('Escape');
    await drawer.waitFor({ state: 'detached' });
    expect(pageErrors).toEqual([]);
  });

  it('runs a server calculator: a form check, the service refusing an input, then a result', async (context) => {
    const { page, pageErrors } = await signedInPage(context, 'server-calculator');
    await page.keyboard.press('Control+6');
    const section = page.getByRole('region', { name: '法规计算器 · 按现行法规与费率' });
    await section.getByRole('button', { name: /人身损害赔偿/ }).click();
    await page.getByText('按现行法规与费率计算', { exact: true }).waitFor();

    const compute = page.getByRole('button', { name: '计算', exact: true });
    const problem = page.getByRole('alert');
    // An amount as written in a judgment: read, and shown back in figures under the field.
    await page.getByLabel('医疗费（元）（可不填）').fill('贰万元整');
    await page.getByText('¥ 20,000', { exact: true }).waitFor();
    await page.getByRole('switch', { name: '计入伤残赔偿' }).check({ force: true });
    await compute.click();
    expect(await problem.textContent()).toBe('请填写「伤残赔偿 · 上一年度城镇居民人均可支配收入（元）」');

    await page.getByLabel('上一年度城镇居民人均可支配收入（元）', { exact: true }).fill('50000');
    await page.getByLabel('定残时年龄（周岁）', { exact: true }).fill('40');
    await page.getByLabel('伤残等级（1—10 级）', { exact: true }).fill('11');
    await compute.click();
    await expect.poll(() => problem.textContent()).toBe('「伤残赔偿 · 伤残等级（1—10 级）」不能大于 10');

    await page.getByLabel('伤残等级（1—10 级）', { exact: true }).fill('10');
    await compute.click();
    const card = page.getByRole('region', { name: '人身损害赔偿' });
    await expect.poll(() => card.getByTestId('calc-value').textContent()).toBe('¥120,000');
    expect(await problem.count()).toBe(0);
    await card.getByText('残疾赔偿金（50,000 元 × 20 年 × 10%）').waitFor();
    expect(await card.getByText('¥ 100,000', { exact: true }).count()).toBe(1);
    await page.getByRole('region', { name: '计算依据' }).getByText(/法释〔2022〕14 号/).waitFor();
    expect(pageErrors).toEqual([]);
  });
});
