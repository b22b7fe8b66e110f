import type { Page } from 'playwright-core';
import { describe, expect, it, type TestContext } from 'vitest';
import { localValue } from './support/browser';
import { serverAndBrowser } from './support/suite';
import { railButton, signIn } from './support/ui';

const email = 'frame@example.com';
const password = 'frame-pass-1';
const env = serverAndBrowser({ email, password });

async function signedInPage(context: TestContext, name: string): Promise<Page> {
  const session = await env.page(context, name);
  await signIn(session.page, email, password);
  return session.page;
}

const palette = (page: Page) => page.getByRole('dialog', { name: '命令面板' });
const paletteInput = (page: Page) => page.getByPlaceholder('搜索案件、文书、材料、页面与操作…');
const settings = (page: Page) => page.getByRole('region', { name: '设置' });

async function currentView(page: Page): Promise<string | null> {
  return page.getByRole('navigation', { name: '主导航' }).locator('[aria-current="page"] .rail-label').textContent();
}

describe('frame', () => {
  it('palette: filters pages, opens with Enter, toggles with Ctrl+K and searches the cloud from two characters', async (context) => {
    const page = await signedInPage(context, 'palette');
    const searches: string[] = [];
    page.on('request', (request) => {
      if (request.url().includes('/search?')) searches.push(new URL(request.url()).search);
    });

    await page.keyboard.press('Control+K');
    await palette(page).waitFor();
    await page.keyboard.press('Control+K');
    await palette(page).waitFor({ state: 'detached' });

    await railButton(page, '搜索').click();
    await paletteInput(page).fill('Ctrl+5');
    const options = palette(page).getByRole('option');
    await expect.poll(() => options.allTextContents()).toEqual(['前往日程']);
    await page.keyboard.press('Enter');
    await palette(page).waitFor({ state: 'detached' });
    await expect.poll(() => currentView(page)).toBe('日程');

    // Capitals match too; arrows wrap around; one character never reaches the service.
    await page.keyboard.press('Control+K');
    searches.length = 0;
    await paletteInput(page).fill('S');
    await page.waitForTimeout(500);
    expect(searches).toEqual([]);
    await paletteInput(page).fill('SCHEDULE');
    await expect.poll(() => options.allTextContents()).toEqual(['前往日程']);
    await paletteInput(page).fill('前往');
    await expect.poll(() => options.count()).toBe(9);
    await page.keyboard.press('ArrowUp');
    await expect.poll(() => palette(page).getByRole('option', { selected: true }).textContent()).toBe('前往法规检索');
    await page.keyboard.press('ArrowDown');
    await expect.poll(() => palette(page).getByRole('option', { selected: true }).textContent()).toBe('前往工作台');
    await expect.poll(() => searches.length).toBe(1);
    expect(searches[0]).toBe(`?q=${encodeURIComponent('前往')}&limit=5`);
    await page.keyboard.press('Escape');
    await palette(page).waitFor({ state: 'detached' });
  });

  it('shortcuts: digits switch views, Ctrl+Shift+S folds the pane, settings swallow digits and Ctrl+, closes them', async (context) => {
    const page = await signedInPage(context, 'shortcuts');
    await page.keyboard.press('Control+3');
    await expect.poll(() => currentView(page)).toBe('案件');

    await page.keyboard.press('Control+6');
    await expect.poll(() => currentView(page)).toBe('工具');
    const pane = page.locator('#context-pane');
    expect(await pane.getAttribute('data-collapsed')).toBeNull();
    await page.keyboard.press('Control+Shift+S');
    await expect.poll(() => pane.getAttribute('data-collapsed')).not.toBeNull();
    await page.getByRole('button', { name: '展开侧栏' }).waitFor();
    await page.keyboard.press('Control+5');
    await expect.poll(() => currentView(page)).toBe('日程');
    await expect.poll(() => pane.getAttribute('data-collapsed')).toBeNull();

    await page.keyboard.press('Control+,');
    await settings(page).waitFor();
    await page.keyboard.press('Control+1');
    await page.waitForTimeout(200);
    expect(await currentView(page)).toBe('日程');
    await page.keyboard.press('Control+,');
    await settings(page).waitFor({ state: 'detached' });
    await page.keyboard.press('Control+1');
    await expect.poll(() => currentView(page)).toBe('工作台');

    // A shortcut does nothing while a dialog is open.
    await page.getByRole('button', { name: '账号菜单' }).click();
    await page.getByRole('menu').waitFor();
    await page.keyboard.press('Control+3');
    await page.waitForTimeout(200);
    expect(await currentView(page)).toBe('工作台');
  });

  it('keeps theme and text size across a reload', async (context) => {
    const page = await signedInPage(context, 'theme');
    await page.keyboard.press('Control+,');
    await settings(page).getByText('深色', { exact: true }).click();
    await settings(page).getByText('大', { exact: true }).click();
    const scheme = () => page.evaluate(() => document.documentElement.getAttribute('data-mantine-color-scheme'));
    const scale = () => page.evaluate(() => document.documentElement.style.getPropertyValue('--font-scale'));
    await expect.poll(scheme).toBe('dark');
    await expect.poll(scale).toBe('1.12');
    expect(await localValue(page, 'tavio.ui.theme')).toBe('dark');
    expect(await localValue(page, 'tavio.ui.fontSize')).toBe('large');

    await page.reload();
    await page.getByRole('navigation', { name: '主导航' }).waitFor();
    expect(await scheme()).toBe('dark');
    expect(await scale()).toBe('1.12');

    // Any other stored value falls back to the defaults.
    await page.evaluate(() => {
      window.localStorage.setItem('tavio.ui.theme', 'purple');
      window.localStorage.setItem('tavio.ui.fontSize', 'huge');
    });
    await page.emulateMedia({ colorScheme: 'light' });
    await page.reload();
    await page.getByRole('navigation', { name: '主导航' }).waitFor();
    expect(await scheme()).toBe('light');
    expect(await scale()).toBe('1');
  });
});
