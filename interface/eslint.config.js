import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import globals from 'globals';

// The packages are the layers under the app: they never touch the DOM or React.
const noDomOrReact = {
  'no-restricted-imports': ['error', {
    patterns: [
      { group: ['react', 'react-dom', 'react/*', 'react-dom/*', '@mantine/*', '@tabler/*'], message: 'Packages stay free of React; only app/ renders.' },
      { group: ['**/app/**', '../../app/*'], message: 'Packages never import the app.' },
    ],
  }],
  'no-restricted-globals': ['error', 'window', 'document', 'navigator', 'localStorage', 'sessionStorage', 'HTMLElement'],
};

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**', '**/node_modules/**', 'e2e/artifacts/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    languageOptions: { globals: { ...globals.node } },
    rules: {
      '@typescript-eslint/no-explicit-any': 'error',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  {
    files: ['app/**/*.{ts,tsx}'],
    languageOptions: { globals: { ...globals.browser } },
  },
  {
    files: ['packages/**/*.ts'],
    ignores: ['packages/**/*.test.ts', 'packages/**/bench/**'],
    languageOptions: { globals: {} },
    rules: noDomOrReact,
  },
);
