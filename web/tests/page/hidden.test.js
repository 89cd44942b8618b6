// The tab hidden for a minute and shown again: the show replays the minute it missed and soon
// stands where its clock says, in the state the capture's rule gives at that moment (every step
// from 0 run), as if it had never been hidden.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { launch, serveSite, openShow, shownStep, waitForStep, pagePicture, frameAt } from './browser.js';
import { pixelsDiffering } from './png.js';

let site, browser, hook;
before(async () => {
  site = await serveSite();
  browser = await launch();
  hook = browser.page;
});
after(async () => {
  await browser?.close();
  await site?.close();
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What a browser does to a tab it hides, which headless Chromium never does to its pages: no
// animation frames while the page's time goes on, and the page told it is hidden. Installed
// before the page's own scripts; window.corvalisHide(true / false) hides and shows the tab.
function hiddenTab() {
  let hidden = false;
  const held = [];
  const nextFrame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => nextFrame((time) => (hidden ? held.push(callback) : callback(time)));
  Object.defineProperty(document, 'visibilityState', { get: () => (hidden ? 'hidden' : 'visible') });
  Object.defineProperty(document, 'hidden', { get: () => hidden });
  window.corvalisHide = (on) => {
    hidden = on;
    document.dispatchEvent(new Event('visibilitychange'));
    if (!on) nextFrame((time) => held.splice(0).forEach((callback) => callback(time)));
  };
}

test('hidden for a minute, the show goes on at its clock\'s moment, in the state the capture gives there', async () => {
  const tab = await launch();
  try {
    await tab.page.addInitScript(hiddenTab);
    await openShow(tab.page, `${site.url}index.html?silent`);
    for (let i = 0; i < 3; i++) await tab.page.keyboard.press('PageDown');  // 2626: the fireworks
    await waitForStep(tab.page, (s) => s >= 2700, 'the fireworks');
    const reading = () => tab.page.evaluate(() => [window.corvalis._corvalisShownStep(), performance.now()]);
    await tab.page.evaluate(() => window.corvalisHide(true));
    const [hiddenAt, hiddenMs] = await reading();
    await sleep(60000);
    assert.equal(await shownStep(tab.page), hiddenAt, 'no frame while hidden');
    await tab.page.evaluate(() => window.corvalisHide(false));
    await waitForStep(tab.page, (s) => s > hiddenAt, 'a frame after the return');
    // The minute's steps are replayed, a budget's worth a frame, the picture fast-forwarding:
    // within a few seconds the show stands where its clock says.
    const shownAgain = Date.now();
    let backAt, backMs, due;
    for (;;) {
      [backAt, backMs] = await reading();
      due = hiddenAt + (backMs - hiddenMs) / 10;
      if (Math.abs(backAt - due) <= 5 || Date.now() - shownAgain > 10000) break;
      await sleep(20);
    }
    assert.ok(Math.abs(backAt - due) <= 5, `back at ${backAt}, when the clock says ${due.toFixed(0)}`);
    console.log(`caught up with the clock ${Date.now() - shownAgain} ms after the tab was shown again`);
    await tab.page.keyboard.press(' ');
    const moment = await shownStep(tab.page);
    const live = await pagePicture(tab.page);
    assert.equal(pixelsDiffering(live, await frameAt(hook, site.url, moment)), 0,
                 `the frame at ${moment} after the return is not the capture's frame of that moment`);
  } finally {
    await tab.close();
  }
});
