// The case list's first render in the browser: a tenant with 2,000 matters beside one with
// 20, each signed in on a fresh page of Debian's Chromium against a real tavio-server. The
// list reads at most 500 matters (five pages of 100) and the detail of each. Printed per
// tenant: the frame shown to the first rows on screen, to every row listed, to every row's case
// number (the table stops being busy), and a search typed into the box to the filtered rows (the
// list must stay responsive with all rows loaded).
// Times after sign-in start when the frame shows, so the password check is not counted.
// Needs build/bin/tavio-server and dist/ (npm run build).
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Browser, Page } from 'playwright-core';
import { bench, describe } from 'vitest';
import { launchBrowser, openPage } from '../e2e/support/browser';
import { accountCalls, createMatter } from '../e2e/support/matters';
import { serverBinary, TestServer } from '../e2e/support/server';
import { railButton, signIn } from '../e2e/support/ui';

const dist = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../dist');
const ready = existsSync(serverBinary()) && existsSync(path.join(dist, 'index.html'));
const password = 'bench-pass-1';

const causes = ['买卖合同纠纷', '民间借贷纠纷', '建设工程施工合同纠纷', '房屋租赁合同纠纷', '劳动争议', '离婚纠纷'];
const surnames = ['张', '王', '李', '赵', '刘', '陈', '杨', '黄', '周', '吴'];

async function seed(server: TestServer, email: string, count: number): Promise<void> {
  await server.register(email, password);
  const api = await accountCalls(server, { email, password });
  for (let i = 0; i < count; i += 1) {
    const plaintiff = `${surnames[i % 10]}某${i}`;
    await createMatter(api, {
      title: `${plaintiff}诉${surnames[Math.floor(i / 10) % 10]}某某公司${i}${causes[i % causes.length]}`,
      role: i % 3 === 0 ? 'defendant' : 'plaintiff',
      ourParty: plaintiff,
      ...(i % 2 === 0 ? { court: '北京市朝阳区人民法院' } : {}),
      ...(i % 4 === 0 ? { caseNo: `(2025)京0105民初${i}号` } : {}),
    });
  }
}

interface Figures {
  rows: number;
  signInMs: number;
  firstMs: number;
  shownMs: number;
  numbersMs: number;
  searchMs: number;
}

// The header's "N 件" counts the rows the list holds, whether or not all are in the DOM.
async function listedCount(page: Page): Promise<number> {
  const header = await page.getByText(/^\d+ 件$/).first().textContent({ timeout: 1000 }).catch(() => null);
  return header ? Number.parseInt(header, 10) : -1;
}

async function untilTrue(check: () => Promise<boolean>, timeoutMs = 180000): Promise<void> {
  const end = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > end) throw new Error('the case list did not settle in time');
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

async function measure(browser: Browser, origin: string, email: string, expectedRows: number): Promise<Figures> {
  const { context, page } = await openPage(browser, origin);
  try {
    const signingIn = Date.now();
    await signIn(page, email, password);
    const start = Date.now();
    await railButton(page, '案件').click();
    const rowsOnScreen = async () => (await page.locator('tr.case-row').count()) > 0;
    await untilTrue(rowsOnScreen);
    const firstMs = Date.now() - start;
    await untilTrue(async () => (await listedCount(page)) >= expectedRows && (await rowsOnScreen()));
    const shownMs = Date.now() - start;
    // Rows off screen are not in the page: the table is busy until every detail is in.
    const table = page.getByRole('table', { name: '全部案件列表' });
    await untilTrue(async () => (await table.getAttribute('aria-busy')) !== 'true' && (await page.getByLabel('正在加载案号').count()) === 0);
    const numbersMs = Date.now() - start;
    const rows = await listedCount(page);
    // One keystroke's worth of search over every loaded row: "张某1" keeps a tenth or less.
    const typed = Date.now();
    await page.getByLabel('搜索案件').fill('张某1');
    await untilTrue(async () => {
      const count = await listedCount(page);
      return count >= 0 && count < rows;
    });
    return { rows, signInMs: start - signingIn, firstMs, shownMs, numbersMs, searchMs: Date.now() - typed };
  } finally {
    await context.close();
  }
}

describe.runIf(ready)('case list first render', () => {
  bench(
    '2,000 matters beside 20',
    async () => {
      const server = new TestServer();
      let browser: Browser | undefined;
      try {
        await server.start();
        const seedStart = Date.now();
        await seed(server, 'small@bench.test', 20);
        await seed(server, 'large@bench.test', 2000);
        const seedSeconds = (Date.now() - seedStart) / 1000;
        browser = await launchBrowser();
        const small = await measure(browser, server.origin, 'small@bench.test', 20);
        const large = await measure(browser, server.origin, 'large@bench.test', 500);
        const ratio = (a: number, b: number) => (b > 0 ? `${(a / b).toFixed(2)}x` : '-');
        console.log(`case list first render (2,020 matters seeded through the API in ${seedSeconds.toFixed(1)} s)`);
        console.log('tenant            rows  sign-in ms  first rows ms  all rows ms  case numbers ms  search ms');
        for (const [label, f] of [['20 matters', small], ['2,000 matters', large]] as const) {
          console.log(
            `${label.padEnd(16)} ${String(f.rows).padStart(5)} ${String(f.signInMs).padStart(11)} ${String(f.firstMs).padStart(14)} ${String(f.shownMs).padStart(12)} ${String(f.numbersMs).padStart(16)} ${String(f.searchMs).padStart(10)}`,
          );
        }
        console.log(
          `2,000 beside 20: first rows ${ratio(large.firstMs, small.firstMs)}, all rows ${ratio(large.shownMs, small.shownMs)}, case numbers ${ratio(large.numbersMs, small.numbersMs)}, search ${ratio(large.searchMs, small.searchMs)}`,
        );
      } finally {
        await browser?.close();
        await server.dispose();
      }
    },
    { iterations: 1, time: 0, warmupIterations: 0, warmupTime: 0 },
  );
});
