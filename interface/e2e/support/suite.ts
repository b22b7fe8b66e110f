import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, type TestContext } from 'vitest';
import { launchBrowser, pageForTest, type Session } from './browser';
import { TestServer } from './server';

export interface ServerAndBrowser {
  readonly server: TestServer;
  readonly browser: Browser;
  /** A fresh page on the server for one test (see pageForTest). */
  page(test: TestContext, name: string): Promise<Session>;
}

/**
 * One server and one browser for the test file that calls this at its top,
 * started before its tests and closed after them; with an account, that
 * account is registered before the first test.
 */
export function serverAndBrowser(account?: { email: string; password: string }): ServerAndBrowser {
  let server: TestServer | undefined;
  let browser: Browser | undefined;

  beforeAll(async () => {
    server = new TestServer();
    await server.start();
    if (account) await server.register(account.email, account.password);
    browser = await launchBrowser();
  });

  afterAll(async () => {
    await browser?.close();
    await server?.dispose();
  });

  const started = <T>(value: T | undefined): T => {
    if (value === undefined) throw new Error('the server and browser start in beforeAll; use them inside tests');
    return value;
  };
  return {
    get server() {
      return started(server);
    },
    get browser() {
      return started(browser);
    },
    page(test, name) {
      return pageForTest(test, started(browser), started(server).origin, name);
    },
  };
}
