import { describe, expect, it } from 'vitest';
import { openCaseList } from './support/matters';
import { serverAndBrowser } from './support/suite';

const account = { email: 'intake@example.test', password: 'intake-pass-42' };
const suite = serverAndBrowser(account);

const description =
  '我方代理原告张三，张三诉李四民间借贷纠纷，北京市朝阳区人民法院。2025年3月8日立案，案号（2025）京0105民初123号。' +
  '2025年4月2日收到传票，定于2025年5月10日开庭。';

describe('case intake', () => {
  it('turns the description of a new case into a draft, previews its deadline and records its events', async (context) => {
    const { page, pageErrors } = await suite.page(context, 'intake');
    await openCaseList(page, account);

    await page.getByRole('button', { name: '新建案件' }).first().click();
    const dialog = page.getByRole('dialog', { name: '新建案件' });
    await dialog.getByLabel('案情描述').fill(description);
    await dialog.getByText('已自动识别').first().waitFor();
    const name = await dialog.getByLabel(/案件标题/).inputValue();
    await dialog.getByRole('button', { name: /^创建案件/ }).click();
    await dialog.waitFor({ state: 'detached' });

    // The workspace opens on the draft, which is read without a click.
    const sections = page.getByRole('tablist', { name: '案件分区' });
    await expect.poll(() => sections.getByRole('tab', { name: /案情建档/ }).getAttribute('aria-selected')).toBe('true');
    await page.getByText('抽取到 2 条候选事件').waitFor();
    const summons = page.getByLabel('收到传票', { exact: true });
    await summons.getByText('4月2日', { exact: true }).waitFor();
    await summons.getByText('开庭日期：2025-05-10', { exact: true }).waitFor();
    await page.getByLabel('立案', { exact: true }).getByText('案号：（2025）京0105民初123号', { exact: true }).waitFor();

    await page.getByRole('button', { name: '预览期限' }).click();
    const preview = page.getByLabel('期限预览');
    await preview.getByText('确认后将产生的变化 · 1 项新增期限').waitFor();
    await preview.getByText('开庭').waitFor();
    await preview.getByText('5月10日 · 依据「收到传票（2025-04-02）」').waitFor();
    await page.getByRole('button', { name: '确认建档' }).click();
    await page.getByText('已建档 · 新增 1 项期限').first().waitFor();
    await page.getByText('该草稿已确认').waitFor();

    // The events are on the timeline and the hearing is a deadline of the matter.
    await sections.getByRole('tab', { name: /时间线/ }).click();
    await page.getByText('收到传票').first().waitFor();
    await page.getByText('立案').first().waitFor();
    await sections.getByRole('tab', { name: /任务日程/ }).click();
    await page.getByTestId('task-row').filter({ hasText: '开庭' }).getByText('5月10日', { exact: false }).waitFor();

    // The parties the description names were added.
    await sections.getByRole('tab', { name: /当事人/ }).click();
    await page.getByRole('list', { name: '当事人列表' }).getByRole('listitem', { name: '李四' }).waitFor();

    // Back on the intake tab the draft is listed as confirmed.
    await sections.getByRole('tab', { name: /案情建档/ }).click();
    await page.getByRole('button', { name: '全部草稿' }).click();
    await page.getByRole('button', { name: /案情原文/ }).getByText('已确认').waitFor();
    expect(name).not.toBe('');
    expect(pageErrors).toEqual([]);
  });
});
