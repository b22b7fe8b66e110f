import { Anchor, Text } from '@mantine/core';
import type { MouseEvent } from 'react';
import { desktopServiceBaseUrl, invoke, isDesktop } from '../host';

/** The service's own pages live at the desktop service address in both modes. */
function servicePage(path: '/terms' | '/privacy'): string {
  return `${desktopServiceBaseUrl()}${path}`;
}

function openInSystemBrowser(event: MouseEvent<HTMLAnchorElement>, url: string) {
  if (!isDesktop()) return; // the browser opens a new tab without a referrer
  event.preventDefault();
  invoke('plugin:opener|open_url', { url }).catch(() => undefined);
}

function LegalLink({ path, children }: { path: '/terms' | '/privacy'; children: string }) {
  const url = servicePage(path);
  return (
    <Anchor href={url} target="_blank" rel="noopener noreferrer" inherit onClick={(event) => openInSystemBrowser(event, url)}>
      {children}
    </Anchor>
  );
}

export function LegalFootnote() {
  return (
    <Text className="auth-footnote">
      登录即表示同意
      <LegalLink path="/terms">《用户协议》</LegalLink>与<LegalLink path="/privacy">《隐私政策》</LegalLink>
    </Text>
  );
}
