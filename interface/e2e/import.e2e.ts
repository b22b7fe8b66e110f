import { describe, expect, it } from 'vitest';
import { accountCalls, createMatter } from './support/matters';
import { serverAndBrowser } from './support/suite';
import { railButton, signIn } from './support/ui';

// The folder import in a browser: no host, so the scan answers its demonstration folders, the
// registry lives in the page, and the matters are made by the real service.

const account = { email: 'import@example.com', password: 'import-pass-1' };
const env = serverAndBrowser(account);

interface Matter {
  id: string;
  title: string;
  caseType: string;
  role: string;
  caseNo: string | null;
}

async function matters(): Promise<Matter[]> {
  const api = await accountCalls(env.server, account);
  return (await api.call<{ records: Matter[] }>('GET', `${api.main}/matters?current=1&pageSize=100`)).records;
}

describe('folder import in a browser', () => {
  it('scans the demonstration, links a same-name matter, creates the rest and lists them with their folders', async (context) => {
    // A matter already in the cloud under the name of the third demonstration folder.
    await createMatter(await accountCalls(env.server, account), { title: '某餐饮管理有限公司劳动争议' });

    const { page, pageErrors } = await env.page(context, 'import');
    await signIn(page, account.email, account.password);
    await railButton(page, '导入').click();
    await page.getByRole('note').getByText(/浏览器里读不到本机文件夹/).waitFor();
    await page.getByRole('button', { name: '选择文件夹并扫描' }).click();

    const table = page.getByRole('table', { name: '案件候选' });
    await table.waitFor();
    expect(await table.getByTestId('import-status').allTextContents()).toEqual(['可创建 · 92%', '可创建 · 84%', '待确认 · 61%', '建议排除 · 28%']);
    expect(await page.getByText('共扫描 156 份文件 · 耗时 0.6 秒').count()).toBe(1);

    // The same-name matter is linked by default; unlinking asks for a role.
    const link = page.getByLabel('关联到云端已有的「某餐饮管理有限公司劳动争议」，不新建');
    expect(await link.isChecked()).toBe(true);
    const create = page.getByRole('button', { name: '确认并创建 3 个案件' });
    expect(await create.isEnabled()).toBe(true);
    await link.uncheck();
    await expect.poll(() => page.getByTestId('import-hint').textContent()).toBe('1 个案件还没选代理角色');
    expect(await create.isDisabled()).toBe(true);
    await link.check();

    // The first name is corrected before creating.
    const firstName = table.getByRole('textbox', { name: '案件名称' }).first();
    await firstName.fill('星河科技诉云帆贸易买卖合同纠纷');
    await create.click();

    const done = page.getByTestId('import-complete');
    await done.waitFor();
    expect(await done.textContent()).toBe(
      '新建 2 个云端案件，1 个关联到已有案件，跳过 1 个目录。案件名、类型与角色已在云端，待办、期限与问答即刻可用；源文件仍保留在原位置，不会上传。',
    );

    const made = await matters();
    expect(made.map((m) => [m.title, m.caseType, m.role, m.caseNo]).sort()).toEqual([
      ['星河科技诉云帆贸易买卖合同纠纷', 'civil', 'plaintiff', '（2024）沪0105民初1234号'],
      ['某餐饮管理有限公司劳动争议', 'civil', 'plaintiff', null],
      ['青石建设工程有限公司执行案', 'civil', 'plaintiff', null],
    ]);

    // The case list merges the registrations: every matter now shows its folder's files.
    await page.getByRole('button', { name: '查看案件' }).click();
    const list = page.getByRole('table', { name: '全部案件列表' });
    await list.getByText('星河科技诉云帆贸易买卖合同纠纷').waitFor();
    for (const [name, files] of [
      ['星河科技诉云帆贸易买卖合同纠纷', '58 份'],
      ['青石建设工程有限公司执行案', '41 份'],
      ['某餐饮管理有限公司劳动争议', '39 份'],
    ]) {
      await expect.poll(() => list.getByRole('row').filter({ hasText: name! }).textContent()).toContain(files);
    }

    // Importing the same folders again keeps their bindings: no second matter. The third folder
    // has no unlinked namesake now, so it asks for a role first.
    await railButton(page, '导入').click();
    await page.getByRole('button', { name: '选择文件夹并扫描' }).click();
    await page.locator('input[aria-label="某餐饮管理有限公司劳动争议的代理角色"]').click();
    await page.getByRole('option', { name: '被告代理' }).click();
    await page.getByRole('button', { name: '确认并创建 3 个案件' }).click();
    await page.getByTestId('import-complete').waitFor();
    expect(await page.getByTestId('import-complete').textContent()).toMatch(/^3 个此前已关联，跳过 1 个目录。/);
    expect(await matters()).toHaveLength(3);

    // The workspace lists the folder's files, folders first; linking another folder needs the desktop program.
    await page.getByRole('button', { name: '查看案件' }).click();
    await list.getByText('某餐饮管理有限公司劳动争议').click();
    await page.getByRole('tab', { name: /材料/ }).click();
    await expect
      .poll(() => page.getByTestId('material-row').allTextContents())
      .toEqual([expect.stringContaining('劳动合同.pdf'), expect.stringContaining('工资流水.pdf'), expect.stringContaining('起诉状（草稿）.docx')]);
    await page.getByRole('button', { name: '返回案件' }).click();
    await page.getByRole('button', { name: '新建案件' }).waitFor();
    expect(pageErrors).toEqual([]);
  });

  it('refuses to link a workspace matter to a folder in a browser', async (context) => {
    await createMatter(await accountCalls(env.server, account), { title: '没有文件夹的案件', role: 'defendant' });
    const { page } = await env.page(context, 'import-link');
    await signIn(page, account.email, account.password);
    await page.keyboard.press('Control+3');
    await page.getByText('没有文件夹的案件').click();
    await page.getByRole('button', { name: '更多操作' }).first().click();
    await page.getByRole('menuitem', { name: '关联本机文件夹' }).click();
    await page.getByText('浏览器模式不支持关联本地文件夹').waitFor();
  });
});
