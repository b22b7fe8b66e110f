import { MantineProvider } from '@mantine/core';
import type { Api } from '@tavio/norvel-api';
import { render, type RenderResult } from '@testing-library/react';
import type { ReactElement, ReactNode } from 'react';
import { emptySnapshot, FrameContext, type FrameApi } from '../frame';
import type { LocalCommands } from '../host';
import type { KeyValueStorage } from '../host/storage';
import { sessionKeys } from '../host/storage';
import { createQueryClient } from '../session/queries';
import { ServicesProvider, type AppServices } from '../session/services';
import { SessionStore } from '../session/sessionStore';
import { browserTokenVault } from '../session/tokenVault';

// Renders a screen the way the app does (theme, services, query cache, frame) with fakes in
// place of the service and the frame. Only the parts a test names exist; calling anything else
// fails with the name of what was missing.

/**
 * Any part of the service client, down to single operations. An operation may answer anything:
 * the screens read the service's answers as outside input.
 */
export type FakeApi<T = Api> = T extends (...args: infer A) => unknown
  ? (...args: A) => unknown
  : T extends object
    ? { [K in keyof T]?: FakeApi<T[K]> }
    : T;

function missing(path: string): unknown {
  const fail = () => {
    throw new Error(`${path} is not faked in this test`);
  };
  return new Proxy(fail, { get: (_target, prop) => (typeof prop === 'string' ? missing(`${path}.${prop}`) : undefined) });
}

function fakeNode(part: object, path: string): object {
  return new Proxy(part, {
    get(target, prop, receiver) {
      if (typeof prop !== 'string' || prop === 'then') return Reflect.get(target, prop, receiver);
      if (!(prop in target)) return missing(`${path}.${prop}`);
      const value: unknown = Reflect.get(target, prop, receiver);
      return value !== null && typeof value === 'object' ? fakeNode(value, `${path}.${prop}`) : value;
    },
  });
}

/** A service client made of the given parts. */
export function fakeApi(parts: FakeApi = {}): Api {
  // The one place a partial client stands in for the whole: the proxy answers every other part.
  return fakeNode(parts, 'api') as Api;
}

function memoryStorage(entries: Record<string, string>): KeyValueStorage {
  const map = new Map(Object.entries(entries));
  return {
    getItem: (key) => map.get(key) ?? null,
    setItem: (key, value) => void map.set(key, value),
    removeItem: (key) => void map.delete(key),
  };
}

export interface FakeServicesOptions {
  api?: FakeApi;
  /** This computer's commands the test needs; the others fail when called. */
  local?: Partial<LocalCommands>;
  /** The signed-in account; null for a signed-out window. */
  account?: { email: string; tenantId: string | null } | null;
}

/** Services as start-up makes them, over a fake client and an in-memory session. */
export async function fakeServices({ api, local, account = { email: 'li.si@example.com', tenantId: 'tenant-1' } }: FakeServicesOptions = {}): Promise<AppServices> {
  const entries: Record<string, string> = {};
  if (account) {
    entries[sessionKeys.token] = 'test-token';
    entries[sessionKeys.email] = account.email;
    if (account.tenantId) entries[sessionKeys.tenantId] = account.tenantId;
  }
  const storage = memoryStorage(entries);
  const session = new SessionStore({
    iam: () => {
      throw new Error('api.iam is not faked in this test');
    },
    vault: browserTokenVault(storage),
    storage,
    reload: () => undefined,
  });
  await session.load();
  const queryClient = createQueryClient();
  // Tests see a failure at once instead of after a retry.
  queryClient.setDefaultOptions({ queries: { ...queryClient.getDefaultOptions().queries, retry: false } });
  return { session, api: fakeApi(api), queryClient, local: fakeNode({ kind: 'browser', ...local }, 'local') as LocalCommands };
}

/** A frame that shows `view` and records nothing; tests override what they watch. */
export function fakeFrame(overrides: Partial<FrameApi> = {}): FrameApi {
  const paneElement = document.createElement('div');
  document.body.append(paneElement);
  return {
    views: [],
    view: '',
    navigate: () => undefined,
    send: () => undefined,
    intent: null,
    consumeIntent: () => undefined,
    openTarget: async () => undefined,
    openCase: null,
    showCase: () => undefined,
    closeCase: () => undefined,
    openMatter: async () => undefined,
    snapshot: emptySnapshot,
    snapshotLoading: false,
    snapshotError: null,
    reloadSnapshot: async () => emptySnapshot,
    paneElement,
    togglePane: () => undefined,
    ...overrides,
  };
}

/** The providers of a screen, for `render` and `renderHook`. */
export function appWrapper(services: AppServices, frame: FrameApi | null) {
  return function AppProviders({ children }: { children: ReactNode }) {
    const inner = frame ? <FrameContext.Provider value={frame}>{children}</FrameContext.Provider> : children;
    return (
      <MantineProvider env="test">
        <ServicesProvider services={services}>{inner}</ServicesProvider>
      </MantineProvider>
    );
  };
}

export interface RenderInAppOptions extends FakeServicesOptions {
  /** Parts of the frame to replace; null renders outside any frame (sign-in screens). */
  frame?: Partial<FrameApi> | null;
}

export interface RenderedInApp extends RenderResult {
  services: AppServices;
  frame: FrameApi | null;
}

/** Renders `ui` inside the app's providers with fakes. */
export async function renderInApp(ui: ReactElement, options: RenderInAppOptions = {}): Promise<RenderedInApp> {
  const services = await fakeServices(options);
  const frame = options.frame === null ? null : fakeFrame(options.frame);
  const result = render(ui, { wrapper: appWrapper(services, frame) });
  return { ...result, services, frame };
}
