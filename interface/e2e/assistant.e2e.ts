import { describe, expect, it } from 'vitest';
import { accountCalls, createMatter, openMatter } from './support/matters';
import { serverAndBrowser } from './support/suite';

const account = { email: 'assistant@example.test', password: 'correct-horse-42' };
const suite = serverAndBrowser(account);

describe('the assistant in a matter', () => {
  it('answers a question asked in the case with a cited article, its card and the references drawer', async (context) => {
    const api = await accountCalls(suite.server, account);
    const matterId = await createMatter(api, { title: '王五诉赵六民间借贷纠纷' });

    const { page, pageErrors } = await suite.page(context, 'assistant');
    await openMatter(page, account, '王五诉赵六民间借贷纠纷');
    await page.getByRole('tab', { name: /问本案 AI/ }).click();
    await page.getByText('问「王五诉赵六民间借贷纠纷」').waitFor();
    await page.getByText('围绕「王五诉赵六民间借贷纠纷」提问').waitFor();

    await page.getByLabel('输入问题').fill('诉讼时效期间是多久');
    await page.getByLabel('输入问题').press('Enter');
    const answer = page.getByRole('article', { name: 'AI 回答' });
    await answer.getByText('检索式回答', { exact: false }).waitFor();
    await page.getByText('已核对来源').waitFor();

    // Pointing at the marker opens the article's card, quoted from the statute text.
    const cite = answer.getByRole('button', { name: /^引用法规 1：.*第一百八十八条/ }).first();
    await cite.hover();
    const card = page.getByRole('dialog').filter({ hasText: '中华人民共和国民法典 第一百八十八条' });
    await card.getByText('向人民法院请求保护民事权利的诉讼时效期间为三年', { exact: false }).waitFor();

    // Clicking it opens the references drawer at that article.
    await cite.click();
    const drawer = page.getByRole('complementary', { name: '参考资料' });
    await drawer.getByText('第一百八十八条', { exact: false }).first().waitFor();
    await drawer.getByRole('button', { name: '关闭参考资料' }).click();
    await drawer.waitFor({ state: 'detached' });

    // The conversation belongs to the matter and is listed in its history.
    const listed = await api.call<{ total: number }>('GET', `/api/ai/tenants/${api.tenantId}/conversations?matterId=${matterId}`);
    expect(listed.total).toBe(1);
    await page.getByRole('button', { name: '历史会话' }).click();
    await page.getByRole('menuitem', { name: '诉讼时效期间是多久' }).waitFor();
    expect(pageErrors).toEqual([]);
  });
});
