import { useSyncExternalStore } from 'react';
import { useServices } from './services';
import type { SessionState } from './sessionStore';

/** The session as screens see it; re-renders on every announced change. */
export function useSession(): SessionState {
  const { session } = useServices();
  return useSyncExternalStore(session.subscribe, session.getState);
}
