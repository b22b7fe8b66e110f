/** True on macOS, where the shortcut modifier is ⌘; elsewhere it is Ctrl. */
export function isMacPlatform(platform: string = globalThis.navigator?.platform ?? ''): boolean {
  return platform.startsWith('Mac');
}

/**
 * A shortcut as the platform writes it: "⌘⇧S" on macOS, "Ctrl+Shift+S" on Linux and Windows.
 * `key` is the key after the modifier ("K", "1", ",").
 */
export function shortcutLabel(key: string, options: { shift?: boolean; isMac?: boolean } = {}): string {
  const isMac = options.isMac ?? isMacPlatform();
  const upper = key.length === 1 ? key.toUpperCase() : key;
  if (isMac) return `⌘${options.shift ? '⇧' : ''}${upper}`;
  return `Ctrl+${options.shift ? 'Shift+' : ''}${upper}`;
}
