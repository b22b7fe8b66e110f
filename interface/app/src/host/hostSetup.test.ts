import { afterEach, describe, expect, it, vi } from 'vitest';
import { serviceBaseUrl, desktopServiceBaseUrl } from './baseUrl.ts';
import { isDesktop } from './bridge.ts';
import { isStaleResourceRejection, silenceStaleResourceRejections } from './staleResources.ts';
import { createFakeHost } from './testBridge.ts';

afterEach(() => vi.unstubAllGlobals());

describe('mode and base URL', () => {
  it('browser mode: origin-relative API URLs', () => {
    vi.stubGlobal('window', {});
    expect(isDesktop()).toBe(false);
    expect(serviceBaseUrl()).toBe('');
    expect(desktopServiceBaseUrl()).toBe('http://127.0.0.1:8787');
  });

  it('desktop mode: the build constant', () => {
    vi.stubGlobal('window', { __TAVIO_BRIDGE__: createFakeHost().bridge });
    expect(isDesktop()).toBe(true);
    expect(serviceBaseUrl()).toBe('http://127.0.0.1:8787');
  });
});

describe('stale body resources', () => {
  it.each<[unknown, boolean]>([
    ['resource id 12 is invalid', true],
    [new Error('Resource ID 7 IS INVALID'), true],
    ['the resource id 3 of the body is invalid', true],
    ['resource id is invalid', false],
    ['连接失败', false],
    [undefined, false],
  ])('%j silenced: %s', (reason, silenced) => {
    expect(isStaleResourceRejection(reason)).toBe(silenced);
  });

  it('keeps such rejections from later listeners', () => {
    const target = new EventTarget();
    silenceStaleResourceRejections(target as unknown as Window);
    const banner = vi.fn();
    target.addEventListener('unhandledrejection', banner);
    const event = (reason: unknown) => Object.assign(new Event('unhandledrejection', { cancelable: true }), { reason });
    const stale = event('resource id 4 is invalid');
    target.dispatchEvent(stale);
    expect(stale.defaultPrevented).toBe(true);
    target.dispatchEvent(event(new Error('真正的错误')));
    expect(banner).toHaveBeenCalledTimes(1);
  });
});
