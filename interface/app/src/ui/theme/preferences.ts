import { useSyncExternalStore } from 'react';
import { readKey, writeKey } from '../../host/storage';

// Interface preferences: read at start and on every change (also from another
// window of the same origin), and announced to the whole interface at once.

export const themeChoices = [
  { value: 'system', label: '跟随系统' },
  { value: 'light', label: '浅色' },
  { value: 'dark', label: '深色' },
] as const;
export type ThemeChoice = (typeof themeChoices)[number]['value'];

export const fontSizeChoices = [
  { value: 'small', label: '小', scale: 0.9 },
  { value: 'medium', label: '中', scale: 1 },
  { value: 'large', label: '大', scale: 1.12 },
] as const;
export type FontSizeChoice = (typeof fontSizeChoices)[number]['value'];

export const preferenceKeys = { theme: 'tavio.ui.theme', fontSize: 'tavio.ui.fontSize' } as const;

export interface UiPreferences {
  theme: ThemeChoice;
  fontSize: FontSizeChoice;
}

export function readPreferences(): UiPreferences {
  const theme = readKey(preferenceKeys.theme);
  const fontSize = readKey(preferenceKeys.fontSize);
  return {
    theme: themeChoices.find((c) => c.value === theme)?.value ?? 'system',
    fontSize: fontSizeChoices.find((c) => c.value === fontSize)?.value ?? 'medium',
  };
}

export function fontScale(fontSize: FontSizeChoice): number {
  return fontSizeChoices.find((c) => c.value === fontSize)?.scale ?? 1;
}

const listeners = new Set<() => void>();
let current: UiPreferences | null = null;

function snapshot(): UiPreferences {
  current ??= readPreferences();
  return current;
}

function refresh(): void {
  const next = readPreferences();
  if (current && next.theme === current.theme && next.fontSize === current.fontSize) return;
  current = next;
  for (const listener of [...listeners]) listener();
}

function onStorage(event: StorageEvent): void {
  if (event.key === preferenceKeys.theme || event.key === preferenceKeys.fontSize || event.key === null) refresh();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  if (listeners.size === 1) globalThis.addEventListener?.('storage', onStorage);
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0) globalThis.removeEventListener?.('storage', onStorage);
  };
}

export function setThemePreference(theme: ThemeChoice): void {
  writeKey(preferenceKeys.theme, theme);
  current = { ...snapshot(), theme };
  for (const listener of [...listeners]) listener();
}

export function setFontSizePreference(fontSize: FontSizeChoice): void {
  writeKey(preferenceKeys.fontSize, fontSize);
  current = { ...snapshot(), fontSize };
  for (const listener of [...listeners]) listener();
}

export function usePreferences(): UiPreferences {
  return useSyncExternalStore(subscribe, snapshot);
}
