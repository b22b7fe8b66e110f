import { browserLocalCommands, createAppApi, desktopLocalCommands, invoke, isDesktop } from './host';
import type { AppServices } from './session/services';
import { iamPort } from './session/iamAdapter';
import { createQueryClient } from './session/queries';
import { SessionStore } from './session/sessionStore';
import { browserTokenVault, desktopTokenVault, TOKEN_NOT_KEPT_NOTICE } from './session/tokenVault';
import type { IamPort } from './session/types';
import { toast } from './ui/toasts/toasts';

/** Makes the session store and the one service client, wired to each other. */
export function createServices(): AppServices {
  let iam: IamPort | null = null;
  const session = new SessionStore({
    iam: () => {
      if (!iam) throw new Error('服务客户端尚未就绪');
      return iam;
    },
    // A warning stays until it is closed: the user learns once why the next start asks to sign in again.
    vault: isDesktop() ? desktopTokenVault(invoke, () => toast.warn(TOKEN_NOT_KEPT_NOTICE)) : browserTokenVault(),
    reload: () => window.location.reload(),
  });
  const api = createAppApi({
    getToken: session.getToken,
    getTenantId: session.getTenantId,
    onUnauthorized: session.clearSession,
  });
  iam = iamPort(api.iam);
  const queryClient = createQueryClient();
  // Nothing read for one account outlives its session.
  session.subscribe(() => {
    if (!session.getState().signedIn) queryClient.clear();
  });
  const local = isDesktop() ? desktopLocalCommands(invoke) : browserLocalCommands();
  return { session, api, queryClient, local };
}
