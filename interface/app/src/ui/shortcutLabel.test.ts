import { describe, expect, it } from 'vitest';
import { isMacPlatform, shortcutLabel } from './shortcutLabel';

describe('shortcut labels by platform', () => {
  it.each<[string, string, { shift?: boolean }, string]>([
    ['MacIntel', 'k', {}, '⌘K'],
    ['MacIntel', '1', {}, '⌘1'],
    ['MacIntel', 's', { shift: true }, '⌘⇧S'],
    ['MacIntel', ',', {}, '⌘,'],
    ['Linux x86_64', 'k', {}, 'Ctrl+K'],
    ['Linux x86_64', 's', { shift: true }, 'Ctrl+Shift+S'],
    ['Win32', '9', {}, 'Ctrl+9'],
    ['Win32', 'Enter', {}, 'Ctrl+Enter'],
    ['', ',', {}, 'Ctrl+,'],
  ])('%s: %s', (platform, key, options, expected) => {
    expect(shortcutLabel(key, { ...options, isMac: isMacPlatform(platform) })).toBe(expected);
  });
});
