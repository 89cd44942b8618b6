// The twelve golden moments drawn by the page (index.html?at=CS) against the desktop's golden
// frames (tests/golden/): the mean difference of each channel must stay under 1.0. SwiftShader
// and Mesa's llvmpipe round a little differently; every figure is printed.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { launch, serveSite, frameAt } from './browser.js';
import { decodePng, channelDifferences } from './png.js';

const goldenFolder = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../tests/golden');
const goldens = fs.readdirSync(goldenFolder).filter((name) => /^frame-\d{6}-.*\.png$/.test(name)).sort();

let site, browser;
before(async () => {
  site = await serveSite();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await site?.close();
});

test('the golden moments are all there', () => assert.equal(goldens.length, 12));

for (const name of goldens) {
  const centisecond = Number(name.slice(6, 12));
  test(`${name}: the page's frame at ${centisecond} equals the desktop's`, async () => {
    const page = await frameAt(browser.page, site.url, centisecond);
    const golden = decodePng(fs.readFileSync(path.join(goldenFolder, name)));
    const [red, green, blue] = channelDifferences(page, golden);
    console.log(`${name}: mean difference red ${red.toFixed(3)}, green ${green.toFixed(3)}, blue ${blue.toFixed(3)}`);
    for (const [channel, mean] of [['red', red], ['green', green], ['blue', blue]])
      assert.ok(mean < 1.0, `${channel} differs by ${mean.toFixed(3)} on average`);
  });
}
