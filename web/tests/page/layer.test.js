// The program's GL: every GL function the show calls is the batching layer's own, which reaches
// WebGL under emscripten's emscripten_gl… names. A GL function emscripten's library provided
// under its standard name would bypass the layer (drawing ahead of the quads still gathered),
// and emscripten's legacy-GL emulation is never linked.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { siteFolder } from './browser.js';

const program = fs.readFileSync(path.join(siteFolder, 'corvalis.js'), 'utf8');
const library = (pattern) => [...program.matchAll(pattern)].map((m) => m[1]).sort();

test('no GL function of emscripten\'s library stands in for the layer\'s', () => {
  assert.deepEqual(library(/function (_gl[A-Z]\w*)\(/g), []);
});

test('the layer reaches WebGL under emscripten\'s second names', () => {
  const webgl = library(/function (_emscripten_gl[A-Z]\w*)\(/g);
  for (const call of ['_emscripten_glDrawElements', '_emscripten_glBlitFramebuffer', '_emscripten_glTexImage2D'])
    assert.ok(webgl.includes(call), `${call} in ${webgl.join(' ')}`);
});

test('emscripten\'s legacy-GL emulation is not in the program', () => {
  assert.equal(/GLImmediate|GLEmulation|LEGACY_GL/.test(program), false);
});
