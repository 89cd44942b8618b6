// The window around the show: resized, turned, at another device pixel ratio, full screen and
// back. The letterbox follows the window; the show's frame does not change (its screenshot
// stays the test hook's frame of the same moment).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import { launch, launchWithHook, serveSite, openShow, shownStep, pagePicture, frameAt } from './browser.js';
import { decodePng, pixelsDiffering, brightest } from './png.js';

let site, browser, page, hook;
before(async () => {
  site = await serveSite();
  browser = await launchWithHook();
  ({ page, hook } = browser);
});
after(async () => {
  await browser?.close();
  await site?.close();
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The largest 4:3 box in a window of that many pixels, centred, as the program computes it
// (top-down rows here).
function letterbox(w, h) {
  let width = w, height = h;
  if (w * 480 <= h * 640) height = Math.floor((w * 480 + 320) / 640);
  else width = Math.floor((h * 640 + 240) / 480);
  const x = Math.floor((w - width) / 2), bottom = Math.floor((h - height) / 2);
  return { x, y: h - bottom - height, width, height };
}

// The canvas's size in pixels once it has followed the window.
async function canvasBecomes(p, width, height) {
  await p.waitForFunction(([w, h]) => {
    const c = document.getElementById('canvas');
    return c.width === w && c.height === h;
  }, [width, height], { timeout: 10000 });
}

// The screenshot key's PNG.
async function screenshotKey(p) {
  const [download] = await Promise.all([p.waitForEvent('download'), p.keyboard.press('s')]);
  return decodePng(fs.readFileSync(await download.path()));
}

// Black bars around the box, and a picture inside it.
function assertLetterboxed(picture, box, what) {
  const margin = 2;
  const bars = box.x > 0
    ? [[0, 0, box.x - margin, picture.height], [box.x + box.width + margin, 0, picture.width - box.x - box.width - margin, picture.height]]
    : [[0, 0, picture.width, box.y - margin], [0, box.y + box.height + margin, picture.width, picture.height - box.y - box.height - margin]];
  for (const [x, y, w, h] of bars) if (w > 0 && h > 0) assert.equal(brightest(picture, x, y, w, h), 0, `${what}: a bar is black`);
  assert.ok(brightest(picture, box.x + margin, box.y + margin, box.width - 2 * margin, box.height - 2 * margin) > 100,
            `${what}: the picture is in the box`);
}

test('resized and turned, the letterbox follows the window and the frame does not change', async () => {
  await openShow(page, `${site.url}index.html?silent`);
  for (let i = 0; i < 4; i++) await page.keyboard.press('PageDown');  // 5001: the stars and the scroller
  await page.keyboard.press(' ');
  const moment = await shownStep(page);
  const frame = await frameAt(hook, site.url, moment);
  for (const [w, h] of [[1000, 500], [480, 800], [1280, 720], [640, 480]]) {
    await page.setViewportSize({ width: w, height: h });
    await canvasBecomes(page, w, h);
    await sleep(200);
    assertLetterboxed(await pagePicture(page, w, h), letterbox(w, h), `${w}×${h}`);
    assert.equal(pixelsDiffering(await screenshotKey(page), frame), 0, `${w}×${h}: the screenshot is the frame of ${moment}`);
  }
  // Back at 640×480, the moment drawn again is the very frame.
  await page.keyboard.press('.');
  await page.keyboard.press(',');
  assert.equal(pixelsDiffering(await pagePicture(page), frame), 0);
});

test('the canvas has the window\'s device pixels: at a ratio of 2, twice its CSS size', async () => {
  const sharp = await launch({ viewport: { width: 400, height: 300 }, deviceScaleFactor: 2 });
  try {
    await openShow(sharp.page, `${site.url}index.html?silent`);
    await canvasBecomes(sharp.page, 800, 600);
    await sharp.page.keyboard.press(' ');
    const moment = await shownStep(sharp.page);
    assert.equal(pixelsDiffering(await screenshotKey(sharp.page), await frameAt(hook, site.url, moment)), 0);
  } finally {
    await sharp.close();
  }
});

// Headless Chromium enters full screen without resizing the page; the window is made the
// screen's size here as full screen would make it.
test('full screen and back: the canvas follows, the frame does not change', async () => {
  await page.setViewportSize({ width: 640, height: 480 });
  await openShow(page, `${site.url}index.html?silent`);
  await page.keyboard.press(' ');
  const moment = await shownStep(page);
  const frame = await frameAt(hook, site.url, moment);
  await page.keyboard.press('f');
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.setViewportSize({ width: 1280, height: 720 });
  await canvasBecomes(page, 1280, 720);
  await sleep(200);
  assertLetterboxed(await pagePicture(page, 1280, 720), letterbox(1280, 720), 'full screen');
  assert.equal(pixelsDiffering(await screenshotKey(page), frame), 0, 'full screen');
  await page.keyboard.press('f');
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.setViewportSize({ width: 640, height: 480 });
  await canvasBecomes(page, 640, 480);
  await page.keyboard.press('.');
  await page.keyboard.press(',');
  assert.equal(pixelsDiffering(await pagePicture(page), frame), 0);
});

// The browser leaves full screen by itself (its Escape, its own control): the show knows, and
// the next f enters full screen again rather than returning to a window it is already in.
test('full screen left by the browser: one f enters it again', async () => {
  await openShow(page, `${site.url}index.html?silent`);
  await page.keyboard.press('f');
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.keyboard.press('f');
  await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 });
  await page.keyboard.press('f');
  await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5000 });
});
