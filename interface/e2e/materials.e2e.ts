import { describe, it } from 'vitest';
import { accountCalls, createMatter, openMatter } from './support/matters';
import { serverAndBrowser } from './support/suite';

const account = { email: 'materials@example.test', password: 'materials-pass-42' };
const suite = serverAndBrowser(account);

const complaint = [
  '民事起诉状',
  '原告：张三，男，住北京市海淀区某路1号。',
  '被告：北京恒远建设有限公司，住所地北京市朝阳区某街2号。',
  '诉讼请求：判令被告返还借款人民币50,000元。',
  '此致 北京市朝阳区人民法院',
].join('\n');

describe('materials of a matter', () => {
  it('uploads a text file, shows its text and category, and builds the dossier up to saving it', async (context) => {
    await createMatter(await accountCalls(suite.server, account), { title: '张三诉恒远建设借款纠纷' });

    const { page } = await suite.page(context, 'materials');
    await openMatter(page, account, '张三诉恒远建设借款纠纷');
    await page.getByRole('tab', { name: /材料/ }).click();

    await page.getByTestId('material-file-input').setInputFiles({
      name: '民事起诉状.txt', mimeType: 'text/plain', buffer: Buffer.from(complaint, 'utf8'),
    });
    await page.getByTestId('material-category').filter({ hasText: '起诉状' }).waitFor({ timeout: 30_000 });
    await page.getByTestId('material-status').filter({ hasText: '已解析' }).waitFor({ timeout: 30_000 });

    // The detail shows the text as read.
    await page.getByText('民事起诉状.txt').first().click();
    const drawer = page.getByRole('dialog', { name: '民事起诉状.txt' });
    await drawer.getByText('诉讼请求：判令被告返还借款人民币50,000元。', { exact: false }).first().waitFor();
    await page.keyboard.press('Escape');
    await drawer.waitFor({ state: 'detached' });

    // The dossier is laid out from the material; a browser has no case folder to save it into,
    // and says so.
    await page.getByRole('button', { name: '一键归档' }).click();
    const dossier = page.getByRole('dialog', { name: '一键归档' });
    await dossier.getByText('材料 · 已选 1 / 1').waitFor();
    await dossier.getByRole('button', { name: '生成卷宗 PDF' }).click();
    await page.getByText('浏览器模式不能写本机文件，请在桌面壳里操作').first().waitFor({ timeout: 60_000 });
    await dossier.getByRole('button', { name: '生成卷宗 PDF' }).waitFor();
  });
});
