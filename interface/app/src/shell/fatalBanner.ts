import { isStaleResourceRejection } from '../host';

// The last-resort report of an error nobody handled: a red banner over everything.

const bannerId = 'fatal-error-banner';

function describe(value: unknown): string {
  if (value instanceof Error) return value.stack || value.message || String(value);
  if (typeof value === 'string') return value;
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
}

export function showFatalBanner(text: string, doc: Document = document): void {
  if (doc.getElementById(bannerId)) return;
  const banner = doc.createElement('div');
  banner.id = bannerId;
  banner.setAttribute('role', 'alert');
  Object.assign(banner.style, {
    position: 'fixed',
    top: '0',
    left: '0',
    right: '0',
    zIndex: '2147483647',
    background: '#c62828',
    color: '#ffffff',
    font: '12px/1.5 ui-monospace, SFMono-Regular, Menlo, Consolas, monospace',
    padding: '8px 12px',
    whiteSpace: 'pre-wrap',
    maxHeight: '40vh',
    overflow: 'auto',
  });
  banner.textContent = `未捕获错误：${text}`;
  (doc.body ?? doc.documentElement).prepend(banner);
}

export function installFatalBanner(win: Window = window): void {
  win.addEventListener('error', (event: ErrorEvent) => {
    const error: unknown = event.error;
    const text = error instanceof Error && error.stack ? error.stack : event.message;
    showFatalBanner(text, win.document);
  });
  win.addEventListener('unhandledrejection', (event: PromiseRejectionEvent) => {
    const reason: unknown = event.reason;
    // Reading or cancelling a host body that is already gone is noise, never a fault of the page.
    if (isStaleResourceRejection(reason)) {
      event.preventDefault();
      return;
    }
    showFatalBanner(describe(reason), win.document);
  });
}
