import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { openCaseList } from './support/matters';
import { serverAndBrowser } from './support/suite';

const account = { email: 'matters@example.com', password: 'matters-pass-1' };
const env = serverAndBrowser(account);

const description = '我方代理原告张三，张三诉李四民间借贷纠纷，（2024）京0105民初12345号，北京市朝阳区人民法院，借款10万元';
const settings = (page: Page) => page.getByRole('region', { name: '设置' });

async function openFromList(page: Page, keyword: string, title: string): Promise<void> {
  await page.getByLabel('搜索案件').fill(keyword);
  const row = page.locator('tr.case-row').filter({ hasText: title });
  await row.waitFor();
  await row.click();
  await page.getByRole('tablist', { name: '案件分区' }).waitFor();
}

describe('matters', () => {
  it('creates a matter from a description, fills its workspace, deletes it and restores it', async (context) => {
    const { page } = await env.page(context, 'matters');
    await openCaseList(page, account);

    // The dialog reads the description and fills the title before the case is created.
    await page.getByRole('button', { name: '新建案件' }).first().click();
    const dialog = page.getByRole('dialog', { name: '新建案件' });
    await dialog.getByLabel('案情描述').fill(description);
    const title = dialog.getByLabel(/案件标题/);
    await dialog.getByText('已自动识别').first().waitFor();
    await expect.poll(() => title.inputValue()).toContain('借贷');
    const name = await title.inputValue();
    await dialog.getByRole('button', { name: /^创建案件/ }).click();
    await page.getByText(`案件「${name}」已创建`).first().waitFor();
    await dialog.waitFor({ state: 'detached' });
    // The new matter opens at once; the list is one step back.
    await page.getByRole('tablist', { name: '案件分区' }).waitFor();
    await page.getByRole('button', { name: '返回案件' }).click();

    // Found again by a word of its cause, from the list.
    await openFromList(page, '借贷', name);
    const sections = page.getByRole('tablist', { name: '案件分区' });

    await sections.getByRole('tab', { name: /当事人/ }).click();
    await page.getByRole('button', { name: '新增当事人' }).click();
    const party = page.getByRole('dialog', { name: '新增当事人' });
    await party.getByLabel(/姓名 \/ 名称/).fill('李四');
    await party.getByRole('button', { name: '保存' }).click();
    await party.waitFor({ state: 'detached' });
    await page.getByRole('list', { name: '当事人列表' }).getByRole('listitem', { name: '李四' }).waitFor();

    await sections.getByRole('tab', { name: /记录/ }).click();
    await page.getByLabel('新便签').fill('约李四下周电话核对借条原件');
    await page.getByRole('region', { name: '便签' }).getByRole('button', { name: '添加' }).click();
    await page.getByRole('list', { name: '便签列表' }).getByText('约李四下周电话核对借条原件').waitFor();

    // Deleted from the workspace: it leaves the list and waits in the recycle bin.
    await page.getByRole('button', { name: '更多操作' }).click();
    await page.getByRole('menuitem', { name: '删除案件' }).click();
    const confirm = page.getByRole('dialog', { name: `删除「${name}」？` });
    await confirm.getByRole('button', { name: '删除', exact: true }).click();
    await confirm.waitFor({ state: 'detached' });
    await page.getByLabel('搜索案件').fill('借贷');
    await page.locator('tr.case-row').filter({ hasText: name }).waitFor({ state: 'detached' });

    await page.keyboard.press('Control+,');
    await settings(page).getByRole('button', { name: '回收站', exact: true }).click();
    const entry = settings(page).getByRole('region', { name: '已删除' }).getByRole('listitem', { name });
    await entry.getByRole('button', { name: '恢复' }).click();
    await page.getByText(`已恢复案件「${name}」`).first().waitFor();
    await entry.waitFor({ state: 'detached' });
    await page.keyboard.press('Escape');
    await settings(page).waitFor({ state: 'detached' });

    // Back in the list with its party and note.
    await page.getByRole('button', { name: '刷新' }).click();
    await openFromList(page, '借贷', name);
    await sections.getByRole('tab', { name: /当事人/ }).click();
    await page.getByRole('list', { name: '当事人列表' }).getByRole('listitem', { name: '李四' }).waitFor();
  });
});
