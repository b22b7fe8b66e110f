// Drafting a complaint (起诉状) in a matter: picked from the library, written section by
// section, a section edited by hand, an AI rewrite reviewed hunk by hunk, two versions
// compared; the Word and PDF exports, built in the export worker with their progress on the
// page, meet the browser's refusal to write files, and the drafted
// complaint's Word and PDF files are read back by LibreOffice and poppler.
import { createRequire } from 'node:module';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { exportDocx, exportPdf, loadExportFont, normalizeDocStyle } from '@tavio/doc-export';
import { pdfText, readBytes, run, scratchDir, solid, writeScratch } from '../packages/doc-export/src/test-support/readers';
import { openPage, screenshotOnFailure } from './support/browser';
import { accountCalls, createMatter, openMatter, type AccountCalls } from './support/matters';
import { serverAndBrowser } from './support/suite';

const account = { email: 'documents@example.com', password: 'documents-pass-1' };
const env = serverAndBrowser(account);

const MATTER = '张三诉恒远建设借款纠纷';
const PLAINTIFF = '张三';
const DEFENDANT = '恒远建设有限公司';
const COURT = '北京市朝阳区人民法院';
const OWN_FACTS = '2025年1月5日，被告向原告借款100000元，约定三个月后归还，到期未还。';

async function matterWithParties(api: AccountCalls): Promise<string> {
  const { main } = api;
  const id = await createMatter(api, { title: MATTER, court: COURT });
  await api.call('POST', `${main}/matters/${id}/parties`, {
    name: PLAINTIFF, role: 'plaintiff', side: 'ours', entityType: 'natural', serviceAddress: { address: '北京市朝阳区某路1号' },
  });
  await api.call('POST', `${main}/matters/${id}/parties`, { name: DEFENDANT, role: 'defendant', side: 'opposing', entityType: 'organization' });
  return id;
}

const article = (page: Page, title: string) => page.getByRole('article', { name: title, exact: true });

async function moreActions(page: Page, item: string | RegExp): Promise<void> {
  await page.getByRole('button', { name: '更多操作' }).last().click();
  await page.getByRole('menuitem', { name: item }).click();
}

describe('documents', () => {
  it('drafts a complaint in a matter, edits a section, reviews a rewrite, compares versions and exports', async (context) => {
    const api = await accountCalls(env.server, account);
    const matterId = await matterWithParties(api);
    const session = await openPage(env.browser, env.server.origin);
    context.onTestFailed(() => screenshotOnFailure(session.page, 'documents-draft'));
    context.onTestFinished(() => session.context.close());
    const { page, pageErrors } = session;

    // The matter's documents tab, then the library's form tab: 起诉状 is created and drafted at once.
    await openMatter(page, account, MATTER);
    await page.getByRole('tab', { name: /文书/ }).click();
    await page.getByText('还没有文书。从模板库选一份，AI 会按本案材料与法条起草，各节可核对后再用。').waitFor();
    await page.getByRole('button', { name: '起草文书' }).click();
    const library = page.getByRole('dialog', { name: '新建文书' });
    await library.getByText('起诉状', { exact: true }).click();
    await library.waitFor({ state: 'detached' });

    // The run fills the parties and the court from the matter and leaves the unknown as 待补.
    await article(page, '此致').getByText(COURT).waitFor({ timeout: 30_000 });
    await article(page, '原告').getByText(PLAINTIFF, { exact: true }).waitFor();
    await article(page, '被告').getByText(DEFENDANT, { exact: true }).waitFor();
    await page.getByText(/待补 \d+ 项：/).first().waitFor();
    await page.getByText('第 2 版').first().waitFor();

    // A hand edit of the facts becomes version 3.
    const facts = article(page, '事实与理由');
    await facts.getByRole('button', { name: '编辑' }).click();
    await facts.getByRole('textbox').fill(OWN_FACTS);
    await facts.getByRole('button', { name: '保存为新版本' }).click();
    await facts.getByText(OWN_FACTS).waitFor();
    await page.getByText('第 3 版').first().waitFor();

    // The AI rewrite of the facts is reviewed: withdrawing every change keeps the lawyer's text.
    await facts.getByRole('button', { name: '改写' }).click();
    const revise = page.getByRole('dialog', { name: '改写「事实与理由」' });
    await revise.getByRole('textbox').fill('按时间顺序陈述');
    await revise.getByRole('button', { name: '改写' }).click();
    const review = page.getByRole('dialog', { name: 'AI 改写「事实与理由」' });
    await review.waitFor({ timeout: 30_000 });
    await review.getByText(/\d+ 处改动 · 采用 \d+ 处/).waitFor();
    await review.getByRole('button', { name: '全部撤回' }).click();
    await review.getByText(/采用 0 处/).waitFor();
    await review.getByRole('button', { name: '应用选择' }).click();
    await review.waitFor({ state: 'detached' });
    await facts.getByText(OWN_FACTS).waitFor();
    await page.getByText('第 5 版').first().waitFor();

    // Version 2 (the AI draft) against the current one: the facts changed.
    await moreActions(page, /^版本历史 · /);
    const history = page.getByRole('dialog', { name: /^版本历史 · 当前第 5 版/ });
    await history.getByText('第 2 版', { exact: true }).click();
    await history.getByText('事实与理由', { exact: true }).first().waitFor();
    await history.getByText('修改').first().waitFor();
    await history.getByText('第 5 版（当前）').click();
    await history.getByText('这就是当前版本').waitFor();
    await history.getByRole('button', { name: '关闭', exact: true }).last().click();

    // In a browser the Word file is built in the export worker, and saving it is refused with the reason.
    const workers: string[] = [];
    page.on('worker', (worker) => workers.push(worker.url()));
    const refusal = page.getByText('浏览器模式不能写本机文件，请在桌面壳里操作');
    await moreActions(page, '下载 Word');
    await refusal.first().waitFor({ timeout: 30_000 });

    // The PDF likewise, with its progress shown on the page while the worker builds it.
    await page.evaluate(() => {
      const seen = window as unknown as { pdfProgressSeen?: boolean };
      seen.pdfProgressSeen = false;
      new MutationObserver((_, observer) => {
        if (document.querySelector('[role="status"][aria-label="正在生成 PDF…"]')) {
          seen.pdfProgressSeen = true;
          observer.disconnect();
        }
      }).observe(document.body, { childList: true, subtree: true });
    });
    await moreActions(page, '下载 PDF');
    await expect.poll(() => refusal.count(), { timeout: 60_000, interval: 100 }).toBe(2);
    expect(await page.evaluate(() => (window as unknown as { pdfProgressSeen?: boolean }).pdfProgressSeen)).toBe(true);
    await page.getByRole('status', { name: '正在生成 PDF…' }).waitFor({ state: 'detached' });
    expect(workers.filter((url) => url.includes('export.worker'))).toHaveLength(1);
    expect(pageErrors).toEqual([]);

    // The drafted complaint as Word and PDF, read back by the programs a court clerk would use.
    const documents = (await api.call(
      'GET', `${api.main}/documents?containerType=matter&containerId=${matterId}&current=1&pageSize=100`,
    )) as { records: { id: string; title: string }[] };
    const doc = documents.records[0]!;
    const { markdown } = (await api.call('GET', `${api.main}/documents/${doc.id}/markdown`)) as { markdown: string };
    const scratch = scratchDir('tavio-complaint-');
    try {
      const style = normalizeDocStyle({ template: 'pleading' });
      const fontPath = createRequire(import.meta.url).resolve('@fontsource/noto-serif-sc/files/noto-serif-sc-chinese-simplified-400-normal.woff');
      const font = await loadExportFont(async () => readBytes(fontPath));
      const pdf = writeScratch(scratch.dir, 'complaint.pdf', await exportPdf(markdown, doc.title, font, style, { date: new Date(2026, 2, 7) }));
      const word = writeScratch(scratch.dir, 'complaint.docx', await exportDocx(markdown, doc.title, style, { date: new Date(2026, 2, 7) }));
      run('libreoffice', [`-env:UserInstallation=file://${join(scratch.dir, 'lo-profile')}`, '--headless', '--convert-to', 'pdf',
        '--outdir', join(scratch.dir, 'word'), word], 240_000);
      for (const file of [pdf, join(scratch.dir, 'word', 'complaint.pdf')]) {
        const text = solid(pdfText(file));
        for (const expected of [doc.title, '诉讼请求', '事实与理由', '此致', PLAINTIFF, DEFENDANT, COURT, solid(OWN_FACTS)]) {
          expect(text, `${file} shows ${expected}`).toContain(expected);
        }
      }
    } finally {
      scratch.remove();
    }
  }, 300_000);
});
