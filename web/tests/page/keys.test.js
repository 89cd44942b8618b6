// Every key of the desktop, on the page, with the same meaning; and a tap on a touch screen.
// The seek and step keys are checked against the test hook's frame of the moment they reach:
// a moment reached by a key is the very frame the capture's rule draws.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import { launch, launchWithHook, serveSite, openShow, shownStep, waitForStep, pagePicture, frameAt, pageMessage } from './browser.js';
import { decodePng, pixelsDiffering, crop } from './png.js';

let site, browser, page, hook;
before(async () => {
  site = await serveSite();
  browser = await launchWithHook();
  ({ page, hook } = browser);
  await openShow(page, `${site.url}index.html?silent`);
});
after(async () => {
  await browser?.close();
  await site?.close();
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The live page's picture must be the test hook's frame of that moment, pixel for pixel.
async function showsFrameOf(centisecond) {
  const live = await pagePicture(page);
  const expected = await frameAt(hook, site.url, centisecond);
  assert.equal(pixelsDiffering(live, expected), 0, `the page does not show the frame of ${centisecond}`);
}

test('the show plays from the start, silent, and Space pauses and resumes it', async () => {
  await waitForStep(page, (s) => s >= 50, 'half a second of the show');
  await page.keyboard.press(' ');
  const held = await shownStep(page);
  await sleep(400);
  assert.equal(await shownStep(page), held, 'paused: no step runs');
  await showsFrameOf(held);
  await page.keyboard.press(' ');
  await waitForStep(page, (s) => s > held + 10, 'the show going on after Space');
});

test('the seek keys go where the desktop\'s go, paused and playing', async () => {
  await page.keyboard.press(' ');
  const from = await shownStep(page);
  const cases = [
    ['ArrowRight', from + 500], ['ArrowLeft', from], ['ArrowUp', from + 6000], ['ArrowDown', from],
    ['Home', 0], ['PageDown', 750], ['PageDown', 1501], ['PageDown', 2626], ['PageUp', 1501], ['.', 1502], [',', 1501],
  ];
  for (const [key, to] of cases) {
    await page.keyboard.press(key);
    assert.equal(await shownStep(page), to, `${key} goes to ${to}`);
  }
  await showsFrameOf(1501);
  await page.keyboard.press('ArrowUp');
  await showsFrameOf(7501);
  // Playing: Right jumps five seconds on and the show goes on from there.
  await page.keyboard.press(' ');
  const before = await shownStep(page);
  await page.keyboard.press('ArrowRight');
  assert.ok((await shownStep(page)) >= before + 500);
});

test('. and , step one centisecond, pausing first', async () => {
  await waitForStep(page, () => true, 'the show');
  await page.keyboard.press('.');
  const at = await shownStep(page);
  await sleep(300);
  assert.equal(await shownStep(page), at, '. paused the show');
  await page.keyboard.press(',');
  await page.keyboard.press(',');
  assert.equal(await shownStep(page), at - 2);
  await showsFrameOf(at - 2);
});

test('s offers the exact 640×480 frame as a PNG download', async () => {
  const at = await shownStep(page);
  const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('s')]);
  assert.equal(download.suggestedFilename(), 'screenshot.png');
  const shot = decodePng(fs.readFileSync(await download.path()));
  assert.equal(`${shot.width}×${shot.height}`, '640×480');
  assert.equal(pixelsDiffering(shot, await frameAt(hook, site.url, at)), 0);
});

test('i shows the information overlay over the window, and hides it', async () => {
  const plain = await pagePicture(page);
  await page.keyboard.press('i');
  await sleep(200);
  const shown = await pagePicture(page);
  assert.ok(pixelsDiffering(crop(shown, 0, 0, 320, 60), crop(plain, 0, 0, 320, 60)) > 500, 'the overlay\'s lines');
  assert.equal(pixelsDiffering(crop(shown, 0, 240, 640, 240), crop(plain, 0, 240, 640, 240)), 0, 'the rest unchanged');
  await page.keyboard.press('i');
  await sleep(200);
  assert.equal(pixelsDiffering(await pagePicture(page), plain), 0);
});

test('keys the show does not know change nothing', async () => {
  const at = await shownStep(page), plain = await pagePicture(page);
  for (const key of ['x', 'F', 'S', 'Enter', 'Tab', 'F2', 'Control+s']) await page.keyboard.press(key);
  await sleep(200);
  assert.equal(await shownStep(page), at);
  assert.equal(pixelsDiffering(await pagePicture(page), plain), 0);
});

test('f goes full screen and back; Escape ends the show and leaves full screen', async () => {
  const fullScreen = () => page.evaluate(() => document.fullscreenElement !== null);
  await page.keyboard.press('f');
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.keyboard.press('f');
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.keyboard.press('f');
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.keyboard.press(' ');
  await page.keyboard.press('Escape');
  const shown = await pageMessage(page);
  assert.equal(shown.text, 'The show is over. Reload the page to play it again.');
  assert.ok(shown.canvasHidden);
  await page.waitForFunction(() => document.fullscreenElement === null);
  assert.equal(await fullScreen(), false);
  const at = await shownStep(page);
  await sleep(300);
  assert.equal(await shownStep(page), at, 'no step after Escape');
});

test('a tap pauses the show on a touch screen, and a second tap starts it again', async () => {
  const touch = await launch({ hasTouch: true, isMobile: true });
  try {
    await openShow(touch.page, `${site.url}index.html?silent`);
    await waitForStep(touch.page, (s) => s >= 20, 'the show');
    await touch.page.touchscreen.tap(320, 240);
    const held = await shownStep(touch.page);
    await sleep(300);
    assert.equal(await shownStep(touch.page), held, 'the tap paused the show');
    await touch.page.touchscreen.tap(320, 240);
    await waitForStep(touch.page, (s) => s > held + 10, 'the show going on after the second tap');
  } finally {
    await touch.close();
  }
});
