import { MantineProvider } from '@mantine/core';
import { useEffect, useMemo, useSyncExternalStore, type ReactNode } from 'react';
import { fontScale, usePreferences } from './preferences';
import { buildTheme, cssVariablesResolver } from './theme';

const darkQuery = '(prefers-color-scheme: dark)';

function subscribeToSystemScheme(listener: () => void): () => void {
  const query = globalThis.matchMedia?.(darkQuery);
  query?.addEventListener?.('change', listener);
  return () => query?.removeEventListener?.('change', listener);
}

function systemPrefersDark(): boolean {
  return globalThis.matchMedia?.(darkQuery).matches ?? false;
}

/** Applies the theme and text-size preferences, following the system's colour scheme live. */
export function ThemeRoot({ children }: { children: ReactNode }) {
  const preferences = usePreferences();
  const systemDark = useSyncExternalStore(subscribeToSystemScheme, systemPrefersDark);
  const dark = preferences.theme === 'dark' || (preferences.theme === 'system' && systemDark);
  const scale = fontScale(preferences.fontSize);
  const theme = useMemo(() => buildTheme(scale), [scale]);

  useEffect(() => {
    const root = document.documentElement;
    root.style.colorScheme = dark ? 'dark' : 'light';
    root.style.setProperty('--font-scale', String(scale));
  }, [dark, scale]);

  return (
    <MantineProvider theme={theme} forceColorScheme={dark ? 'dark' : 'light'} cssVariablesResolver={cssVariablesResolver}>
      {children}
    </MantineProvider>
  );
}
