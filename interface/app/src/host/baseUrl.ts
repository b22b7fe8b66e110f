import { isDesktop } from './bridge.ts';

/** The service origin fixed at build time, one trailing "/" removed (terms and privacy links always use it). */
export function desktopServiceBaseUrl(): string {
  return __TAVIO_SERVICE_BASE_URL__.replace(/\/$/, '');
}

/** Desktop: the build's service origin. Browser: "" so every API URL is origin-relative ("/api/…"). */
export function serviceBaseUrl(): string {
  return isDesktop() ? desktopServiceBaseUrl() : '';
}
