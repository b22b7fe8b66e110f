import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import globals from 'globals';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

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

// The app's own layers, lowest first: each folder of app/src may import only the folders listed
// for it. Views reach the frame through frame/ and never each other or the shell; the shell gets
// the list of views from the composition root (the files at the top of app/src), which may
// import anything. Tests may also use the test helpers in testing/ and the list of views.
const appLayers = {
  host: ['host'],
  ui: ['ui', 'host'],
  session: ['session', 'host'],
  frame: ['frame', 'session', 'ui', 'host'],
  auth: ['auth', 'session', 'ui', 'host'],
  views: ['frame', 'session', 'ui', 'host'],
  shell: ['shell', 'frame', 'auth', 'session', 'ui', 'host'],
  testing: ['testing', 'frame', 'session', 'ui', 'host'],
};

const appRoot = path.join(path.dirname(fileURLToPath(import.meta.url)), 'app', 'src');

/** The layer of a file under app/src ("root" for the files at its top) and, for views, the view's folder. */
function layerOf(file) {
  // A folder import means the folder's index.
  if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, 'index');
  const parts = path.relative(appRoot, file).split(path.sep);
  if (parts[0] === '..' || path.isAbsolute(parts[0])) return null;
  if (parts.length === 1) return { layer: 'root', view: null };
  if (parts[0] === 'views') return { layer: 'views', view: parts.length > 2 ? parts[1] : null, definition: parts.length === 3 && parts[2] === 'index' };
  return { layer: parts[0], view: null };
}

const layersPlugin = {
  rules: {
    'app-layers': {
      meta: { type: 'problem', schema: [], messages: { against: '{{from}} may not import {{to}}: {{why}}' } },
      create(context) {
        const from = layerOf(context.filename);
        if (!from || from.layer === 'root') return {};
        const isTest = /\.test\.tsx?$/.test(context.filename);
        const check = (node, source) => {
          if (typeof source !== 'string' || !source.startsWith('.')) return;
          const target = path.resolve(path.dirname(context.filename), source);
          const to = layerOf(target);
          if (!to) return;
          const report = (why) => context.report({ node, messageId: 'against', data: { from: from.layer, to: path.relative(appRoot, target), why } });
          if (to.layer === 'root') return report('the composition root sits on top of every layer');
          if (to.layer === 'views') {
            const registry = to.view === null;
            if (from.layer === 'views' && to.view === from.view && to.view !== null) return;
            // The list of views takes each view's definition.
            if (from.layer === 'views' && from.view === null && to.definition) return;
            if (isTest && registry) return;
            return report(registry ? 'the list of views is handed to the shell by the root' : 'a view is used only through its definition');
          }
          if (isTest && to.layer === 'testing') return;
          const allowed = appLayers[from.layer] ?? [];
          if (!allowed.includes(to.layer)) report(`${from.layer} builds on ${allowed.join(', ')} only`);
        };
        return {
          ImportDeclaration: (node) => check(node, node.source.value),
          ExportNamedDeclaration: (node) => node.source && check(node, node.source.value),
          ExportAllDeclaration: (node) => check(node, node.source.value),
          ImportExpression: (node) => node.source.type === 'Literal' && check(node, node.source.value),
        };
      },
    },
  },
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
    files: ['app/src/**/*.{ts,tsx}'],
    plugins: { layers: layersPlugin },
    rules: { 'layers/app-layers': 'error' },
  },
  {
    files: ['packages/**/*.ts'],
    ignores: ['packages/**/*.test.ts', 'packages/**/bench/**'],
    languageOptions: { globals: {} },
    rules: noDomOrReact,
  },
);
