// Deployment settings fixed at build time (see vite.config.ts).
declare const __TAVIO_SERVICE_BASE_URL__: string;
declare const __TAVIO_STORAGE_ORIGIN__: string;
declare const __TAVIO_VERSION__: string;
