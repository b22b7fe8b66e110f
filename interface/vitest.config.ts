import { defineConfig } from 'vitest/config';

export default defineConfig({
  define: {
    __TAVIO_SERVICE_BASE_URL__: JSON.stringify('http://127.0.0.1:8787'),
    __TAVIO_STORAGE_ORIGIN__: JSON.stringify('http://127.0.0.1:8787'),
    __TAVIO_VERSION__: JSON.stringify('0.1.2'),
  },
  test: {
    include: ['packages/*/src/**/*.test.ts', 'app/src/**/*.test.{ts,tsx}'],
    // Screens are tested in happy-dom (per file, with a docblock); pure packages run in plain Node.
    environment: 'node',
    testTimeout: 30000,
    passWithNoTests: true,
  },
});
