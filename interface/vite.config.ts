import { createRequire } from 'node:module';
import { defineConfig, type Plugin } from 'vite';

// A worker has no document: the Markdown reader's entity decoder must be its plain build,
// not the one for pages (which decodes through a DOM element).
const workerEntityDecoder: Plugin = {
  name: 'worker-entity-decoder',
  enforce: 'pre',
  resolveId(source) {
    return source === 'decode-named-character-reference' ? createRequire(import.meta.url).resolve(source) : null;
  },
};

// Deployment settings reach the interface only through these constants; the
// Makefile exports them so the host, the service and the page agree.
const serviceBaseUrl = process.env.TAVIO_SERVICE_BASE_URL ?? 'http://127.0.0.1:8787';
const storageOrigin = process.env.TAVIO_STORAGE_ORIGIN ?? serviceBaseUrl;

export default defineConfig({
  root: 'app',
  publicDir: '../public',
  base: '/',
  define: {
    __TAVIO_SERVICE_BASE_URL__: JSON.stringify(serviceBaseUrl),
    __TAVIO_STORAGE_ORIGIN__: JSON.stringify(storageOrigin),
    __TAVIO_VERSION__: JSON.stringify('0.1.2'),
  },
  // The export worker is a module worker, so its writers load as separate chunks on first use.
  worker: { format: 'es', plugins: () => [workerEntityDecoder] },
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    // The host embeds every file of dist/; source maps would only weigh it down.
    sourcemap: false,
    chunkSizeWarningLimit: 2000,
    rolldownOptions: {
      // The component kit marks its modules "use client", which means nothing in a browser-only
      // bundle; the hundreds of notices it produces would only hide real warnings.
      onwarn(warning, warn) {
        if (warning.code === 'MODULE_LEVEL_DIRECTIVE') return;
        warn(warning);
      },
    },
  },
});
