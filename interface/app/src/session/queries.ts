import { isApiError } from '@tavio/norvel-api';
import { QueryClient, type Query } from '@tanstack/react-query';
import { useSession } from './useSession';

// Data the screens read from the service goes through one query cache. Every key starts with the
// tenant it was read for, so nothing read for one team is ever shown for another.

/** The cache shared by every screen, made once at start-up. */
export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        // A desktop window gains and loses focus all day; screens refresh on their own terms.
        refetchOnWindowFocus: false,
        staleTime: 30_000,
        // A refusal (4xx) stays a refusal; a network or server failure is tried once more.
        retry: (failures, error) => failures < 1 && !(isApiError(error) && error.status >= 400 && error.status < 500),
      },
    },
  });
}

/** A query key under the tenant: `['tenant', id, ...parts]`; invalidating a prefix refreshes all below it. */
export function tenantKey(tenantId: string | null, ...parts: readonly unknown[]): readonly unknown[] {
  return ['tenant', tenantId ?? '', ...parts];
}

/** The key builder for the signed-in tenant. */
export function useTenantKey(): (...parts: readonly unknown[]) => readonly unknown[] {
  const tenantId = useSession().record.tenantId;
  return (...parts) => tenantKey(tenantId, ...parts);
}

export interface PollLimits {
  everyMs: number;
  /** Polling stops after this many answers, running or not; the screen offers a manual refresh then. */
  maxPolls: number;
}

/**
 * A `refetchInterval` that polls while `running` says the latest answer is still in progress,
 * at most `maxPolls` times, and never after a failure.
 */
export function pollWhile<T>(running: (data: T) => boolean, limits: PollLimits) {
  return (query: Query<T, Error, T, readonly unknown[]>): number | false => {
    const { data, dataUpdateCount, status } = query.state;
    if (status === 'error' || data === undefined) return false;
    return running(data) && dataUpdateCount < limits.maxPolls ? limits.everyMs : false;
  };
}
