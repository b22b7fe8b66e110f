import type { Api } from '@tavio/norvel-api';
import { createContext, useContext, type ReactNode } from 'react';
import type { SessionStore } from './sessionStore';

/** The objects made once at start-up and shared by every screen. */
export interface AppServices {
  session: SessionStore;
  api: Api;
}

const ServicesContext = createContext<AppServices | null>(null);

export function ServicesProvider({ services, children }: { services: AppServices; children: ReactNode }) {
  return <ServicesContext.Provider value={services}>{children}</ServicesContext.Provider>;
}

export function useServices(): AppServices {
  const services = useContext(ServicesContext);
  if (!services) throw new Error('ServicesProvider is missing');
  return services;
}
