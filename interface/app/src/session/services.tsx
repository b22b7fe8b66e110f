import type { Api } from '@tavio/norvel-api';
import type { LocalCommands } from '../host';
import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { createContext, useContext, type ReactNode } from 'react';
import type { SessionStore } from './sessionStore';

/** The objects made once at start-up and shared by every screen. */
export interface AppServices {
  session: SessionStore;
  api: Api;
  /** This computer's folders and files: the desktop's or the browser's, chosen at start-up. */
  local: LocalCommands;
  /** The one query cache of the interface. */
  queryClient: QueryClient;
}

const ServicesContext = createContext<AppServices | null>(null);

/** Hands the services, and the query cache among them, to every screen below. */
export function ServicesProvider({ services, children }: { services: AppServices; children: ReactNode }) {
  return (
    <ServicesContext.Provider value={services}>
      <QueryClientProvider client={services.queryClient}>{children}</QueryClientProvider>
    </ServicesContext.Provider>
  );
}

export function useServices(): AppServices {
  const services = useContext(ServicesContext);
  if (!services) throw new Error('ServicesProvider is missing');
  return services;
}
