import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { FontLoader } from './font-cache.ts';

// The cache lives for the whole run, so every case starts from a fresh module.
let loadExportFont: (load: FontLoader) => Promise<Uint8Array>;
beforeEach(async () => {
  vi.resetModules();
  ({ loadExportFont } = await import('./font-cache.ts'));
});

const plainFont = new Uint8Array([0, 1, 0, 0, 0, 1, 2, 3]);

describe('loadExportFont', () => {
  it('fetches the font once and shares it, even between exports that start together', async () => {
    const load = vi.fn(async () => plainFont);
    const [first, second] = await Promise.all([loadExportFont(load), loadExportFont(load)]);
    const third = await loadExportFont(load);
    expect(load).toHaveBeenCalledTimes(1);
    expect(first).toBe(plainFont);
    expect(second).toBe(first);
    expect(third).toBe(first);
  });

  it('forgets a failed load so the next export tries again', async () => {
    const load = vi.fn<FontLoader>()
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValueOnce(plainFont);
    await expect(loadExportFont(load)).rejects.toThrow('offline');
    await expect(loadExportFont(load)).resolves.toBe(plainFont);
    expect(load).toHaveBeenCalledTimes(2);
  });

  it('forgets a font that turns out to be broken', async () => {
    const broken = new Uint8Array([0x77, 0x4f, 0x46, 0x46, 0, 0, 0, 0]); // "wOFF" and nothing else
    const load = vi.fn<FontLoader>().mockResolvedValueOnce(broken).mockResolvedValueOnce(plainFont);
    await expect(loadExportFont(load)).rejects.toThrow('内嵌字体文件已损坏');
    await expect(loadExportFont(load)).resolves.toBe(plainFont);
  });
});
