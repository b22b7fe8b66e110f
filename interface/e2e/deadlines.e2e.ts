import { statutoryDue, todayLocal } from '@tavio/legal-calc';
import { describe, expect, it } from 'vitest';
import { accountCalls, createMatter, openMatter } from './support/matters';
import { serverAndBrowser } from './support/suite';

const account = { email: 'deadlines@example.test', password: 'correct-horse-42' };
const suite = serverAndBrowser(account);

describe('deadlines of a matter', () => {
  it('derives the appeal deadline of a first judgment with its trace and reminder, and withdraws it on revocation', async (context) => {
    // A matter made through the service, as the case list would.
    await createMatter(await accountCalls(suite.server, account), { title: '张三诉李四买卖合同纠纷' });

    const { page, pageErrors } = await suite.page(context, 'deadlines');
    await openMatter(page, account, '张三诉李四买卖合同纠纷');

    // Record the judgment served today.
    await page.getByRole('tab', { name: /时间线/ }).click();
    await page.getByRole('button', { name: '记录事件' }).click();
    const dialog = page.getByRole('dialog', { name: '记录事件' });
    // A matter still preparing its claim offers no quick events; the judgment is found by typing.
    await dialog.getByPlaceholder('输入关键字，或从列表里选').fill('一审判决');
    await page.getByRole('option', { name: '收到一审判决' }).click();
    await dialog.getByRole('button', { name: '记录事件' }).click();
    await page.getByText('已记录 · 新增 1 项期限').waitFor();

    // The deadline: fifteen days later, moved off rest days, with a reminder and its basis.
    const due = statutoryDue(todayLocal(), { days: 15 }).due;
    await page.getByRole('tab', { name: /任务日程/ }).click();
    const row = page.getByTestId('task-row').filter({ hasText: '上诉期届满（一审判决）' });
    await row.getByText(`${due.m}月${due.d}日`, { exact: false }).waitFor();
    await expect.poll(() => row.getByText(/提醒$/).first().textContent()).not.toBe('无提醒');
    expect(await row.getByText('无提醒').count()).toBe(0);
    await row.getByRole('button', { name: '解释' }).click();
    const explanation = page.getByRole('dialog', { name: '期限解释' });
    await explanation.getByText('起算事件：「收到一审判决」', { exact: false }).waitFor();
    await explanation.getByText('《民事诉讼法》第一百七十一条第一款').waitFor();
    await explanation.getByText('当事人不服地方人民法院第一审判决的，有权在判决书送达之日起十五日内向上一级人民法院提起上诉。').waitFor();
    await explanation.getByRole('button', { name: '关闭' }).first().click();

    // Revoking the judgment withdraws the deadline.
    await page.getByRole('tab', { name: /时间线/ }).click();
    await page.getByRole('button', { name: '撤销 收到一审判决' }).click();
    await page.getByRole('dialog').getByRole('button', { name: '撤销事件' }).click();
    await page.getByText('已撤销 · 撤回 1 项期限').waitFor();
    await page.getByText('已撤销', { exact: true }).first().waitFor();
    await page.getByRole('tab', { name: /任务日程/ }).click();
    await page.getByText('当前没有期限事项，在时间线记录事件后自动推导，也可手动新建。').waitFor();
    expect(pageErrors).toEqual([]);
  });
});
