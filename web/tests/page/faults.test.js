// Bad input and a browser that cannot play the show: each ends in one clear line in place of the
// canvas, and never in a page left waiting.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { launch, serveSite, pageMessage } from './browser.js';

// Opens the page on a server with the faults, in a browser with the flags; the line it shows.
async function lineShown({ faults = {}, flags = [], query = '' }) {
  const site = await serveSite(faults);
  const browser = await launch({ flags });
  try {
    await browser.page.goto(`${site.url}index.html${query}`);
    return await pageMessage(browser.page);
  } finally {
    await browser.close();
    await site.close();
  }
}

// Pictures as the server gives them: the same checks as the desktop's PPM reader, named.
const pictureCases = [
  { fault: { '/gfx/lsd.pbm': 'missing' }, says: 'The show cannot start: gfx/lsd.pbm: the server answered 404 Not Found' },
  { fault: { '/gfx/greets1.pbm': 'cut' }, says: 'The show cannot start: gfx/greets1.pbm: Error PPM raster too short' },
  { fault: { '/Fonts/font1.pbm': 'garbage' }, says: 'The show cannot start: Fonts/font1.pbm: Error scanning PPM header' },
  { fault: { '/gfx/veldoran_dpdp7.pbm': 'hold' },
    says: 'The show cannot start: gfx/veldoran_dpdp7.pbm: no answer from the server for 15 seconds' },
];
for (const { fault, says } of pictureCases) {
  test(`a picture ${Object.values(fault)[0]} on the server: "${says}"`, async () => {
    const shown = await lineShown({ faults: fault });
    assert.equal(shown.text, says);
    assert.ok(shown.canvasHidden, 'the line takes the canvas\'s place');
  });
}

// What the browser lacks.
const browserCases = [
  { flags: ['--disable-webgl'], says: 'This browser cannot play the show: it offers no WebGL 2 here (it may be turned off).' },
  { flags: ['--disable-webgl2'], says: 'This browser cannot play the show: it offers no WebGL 2 here (it may be turned off).' },
  // Without a JIT (locked-down browsers run so) V8 offers no WebAssembly.
  { flags: ['--js-flags=--jitless'],
    says: 'This browser cannot play the show: it offers no WebAssembly here (it may be turned off).' },
];
for (const { flags, says } of browserCases) {
  test(`chromium ${flags.join(' ')}: "${says}"`, async () => {
    const shown = await lineShown({ flags });
    assert.equal(shown.text, says);
    assert.ok(shown.canvasHidden);
  });
}

// The test hook's moment must be one the show has.
for (const at of ['abc', '-5', '12.5', '360001', '']) {
  test(`?at=${at} is refused in one line`, async () => {
    const shown = await lineShown({ query: `?at=${at}` });
    assert.equal(shown.text, '?at= takes a moment of the show in centiseconds: a whole number from 0 to 360000.');
  });
}
