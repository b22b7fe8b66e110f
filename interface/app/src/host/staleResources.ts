// Reading or cancelling a host body that is already gone (the host finished or dropped it first)
// rejects with "resource id <n> is invalid". Nobody waits for those promises, and they must not
// reach the fatal-error banner.
const STALE_RESOURCE = /resource id\D*\d+.*is invalid/i;

export function isStaleResourceRejection(reason: unknown): boolean {
  const text = reason instanceof Error ? reason.message : typeof reason === 'string' ? reason : '';
  return STALE_RESOURCE.test(text);
}

let installed = false;

/** Call before any other "unhandledrejection" listener is added, so this one runs first. */
export function silenceStaleResourceRejections(target: Pick<Window, 'addEventListener'> = window): void {
  const pageWindow = typeof window !== 'undefined' && target === window;
  if (installed && pageWindow) return;
  if (pageWindow) installed = true;
  target.addEventListener('unhandledrejection', (event: PromiseRejectionEvent) => {
    if (!isStaleResourceRejection(event.reason)) return;
    event.preventDefault();
    event.stopImmediatePropagation();
  });
}
