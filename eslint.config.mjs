// Lint of the page modules, the service worker, the tests and benchmarks:
// undefined names, unused names and assignments to imports.
import fs from 'node:fs';
import path from 'node:path';
import globals from 'globals';

// Code that tests and benchmarks run inside the page sees the page's names,
// which the built page makes page-level globals.
function pageNames() {
  const names = {};
  for (const dir of fs.readdirSync('web', { withFileTypes: true })) {
    if (!dir.isDirectory() || dir.name === 'tests') continue;
    for (const file of fs.readdirSync(path.join('web', dir.name))) {
      if (!file.endsWith('.js')) continue;
      const text = fs.readFileSync(path.join('web', dir.name, file), 'utf8');
      for (const m of text.matchAll(/^(?:export\s+)?(?:async\s+)?(?:function\s*\*?|const|let|var|class)\s+([\w$]+)(.*)/gm)) {
        names[m[1]] = 'writable';
        // let a = 1, b = 2;
        for (const more of m[2].matchAll(/,\s*([\w$]+)\s*=/g)) names[more[1]] = 'writable';
      }
    }
  }
  return names;
}

const rules = {
  'no-undef': 'error',
  'no-unused-vars': ['error', { args: 'none', caughtErrors: 'none', ignoreRestSiblings: true }],
  'no-import-assign': 'error',
};

export default [
  { ignores: ['node_modules/', 'build*/', 'tools/tests/', 'third_party/'] },
  {
    files: ['web/*/*.js'],
    ignores: ['web/tests/'],
    languageOptions: { sourceType: 'module', globals: { ...globals.browser, Peer: 'readonly' } },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules,
  },
  {
    files: ['web/sw.js'],
    languageOptions: { sourceType: 'script', globals: globals.serviceworker },
    rules,
  },
  {
    files: ['web/tests/**/*.mjs', 'bench/**/*.mjs', 'eslint.config.mjs'],
    languageOptions: { sourceType: 'module', globals: { ...globals.node, ...globals.browser, ...pageNames() } },
    rules,
  },
];
