import type { Page } from 'playwright-core';
import type { TestServer } from './server';
import { railButton, signIn } from './ui';

// The opening steps the browser tests share: an account's calls to the service in its own
// tenant, a matter made through the service as the case list would make it, and the way from
// the login screen to the case list or to one matter's workspace.

export interface Account {
  email: string;
  password: string;
}

/** Calls to the service as one signed-in account, under its personal tenant. */
export interface AccountCalls {
  tenantId: string;
  /** The tenant's routes start here: `/api/main/tenants/<id>`. */
  main: string;
  /** One JSON call; an answer of 300 or above fails with the route and the answer. */
  call: <T = unknown>(method: string, path: string, body?: unknown) => Promise<T>;
}

export async function accountCalls(server: TestServer, account: Account): Promise<AccountCalls> {
  const token = await server.login(account.email, account.password);
  const call = async <T = unknown>(method: string, path: string, body?: unknown): Promise<T> => {
    const answer = await server.call(method, path, body, token);
    if (answer.status >= 300) throw new Error(`${method} ${path}: ${answer.status} ${JSON.stringify(answer.data)}`);
    return answer.data as T;
  };
  const me = await call<{ personalTenantId?: string; user?: { personalTenantId?: string } }>('GET', '/api/iam/users/me');
  const tenantId = me.personalTenantId ?? me.user?.personalTenantId;
  if (!tenantId) throw new Error(`no personal tenant for ${account.email}: ${JSON.stringify(me)}`);
  return { tenantId, main: `/api/main/tenants/${tenantId}`, call };
}

/** Creates a matter (civil, for the plaintiff unless the fields say otherwise) and answers its id. */
export async function createMatter(api: AccountCalls, fields: { title: string } & Record<string, unknown>): Promise<string> {
  const created = await api.call<{ matter: { id: string } }>('POST', `${api.main}/matters`, { caseType: 'civil', role: 'plaintiff', ...fields });
  return created.matter.id;
}

/** Signs in on the login screen and opens the case list. */
export async function openCaseList(page: Page, account: Account): Promise<void> {
  await signIn(page, account.email, account.password);
  await railButton(page, '案件').click();
  await page.getByRole('button', { name: '新建案件' }).first().waitFor();
}

/** Signs in, opens the case list and the workspace of the matter with this title. */
export async function openMatter(page: Page, account: Account, title: string): Promise<void> {
  await openCaseList(page, account);
  await page.locator('tr.case-row', { hasText: title }).first().click();
  await page.getByRole('tablist', { name: '案件分区' }).waitFor();
}
