// Headless Chromium for the page's tests: Debian's /usr/bin/chromium driven by playwright-core,
// with a fresh profile each time, WebGL on SwiftShader, and helpers to open the show, read its
// state and take its picture.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { decodePng } from './png.js';
import { serve } from './server.js';

const here = path.dirname(fileURLToPath(import.meta.url));
// The site ./web.sh --build writes.
export const siteFolder = process.env.CORVALIS_SITE || path.resolve(here, '../../../build-web/site');

export const chromiumFlags = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
];

// A browser with its own new profile: { context, page, close }. options go to Playwright's
// persistent context (viewport, deviceScaleFactor, hasTouch…); flags are added to Chromium's.
export async function launch({ flags = [], ...options } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'corvalis-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CORVALIS_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [...chromiumFlags, ...flags],
    viewport: { width: 640, height: 480 },
    deviceScaleFactor: 1,
    acceptDownloads: true,
    ...options,
  });
  const page = context.pages()[0] || (await context.newPage());
  return {
    context,
    page,
    close: async () => {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A browser as launch() makes it, with a second page for the test hook's frames: { …, hook }.
// The show's page stays in front, where it gets its animation frames.
export async function launchWithHook(options) {
  const browser = await launch(options);
  browser.hook = await browser.context.newPage();
  await browser.page.bringToFront();
  return browser;
}

// The site served on a free port (faults: see server.js).
export function serveSite(faults) {
  return serve(siteFolder, faults);
}

// Opens the page and waits until the show has drawn its first step, or the page says why not.
export async function openShow(page, url) {
  await page.goto(url);
  await page.waitForFunction(
    () => document.body.dataset.state === 'message' || (window.corvalis && window.corvalis._corvalisShownStep() >= 0),
    null, { timeout: 60000 });
}

// The step of the show last run.
export function shownStep(page) {
  return page.evaluate(() => window.corvalis._corvalisShownStep());
}

// Waits until the step last run satisfies the test.
export async function waitForStep(page, test, what) {
  const deadline = Date.now() + 30000;
  for (;;) {
    const step = await shownStep(page);
    if (test(step)) return step;
    if (Date.now() > deadline) throw new Error(`the show's step stayed at ${step}, waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// What the page shows in its top-left width × height CSS pixels, as RGB.
export async function pagePicture(page, width = 640, height = 480) {
  return decodePng(await page.screenshot({ clip: { x: 0, y: 0, width, height } }));
}

// The test hook's picture: index.html?at=CS, read once the page says it is ready.
export async function frameAt(page, url, centisecond) {
  await page.goto(`${url}index.html?at=${centisecond}`);
  await page.waitForFunction(() => document.body.dataset.frame === 'ready', null, { timeout: 60000 });
  return pagePicture(page);
}

// The line the page shows in place of the canvas, once it shows one.
export async function pageMessage(page) {
  await page.waitForFunction(() => document.body.dataset.state === 'message', null, { timeout: 60000 });
  return page.evaluate(() => ({
    text: document.getElementById('message').textContent,
    canvasHidden: document.getElementById('canvas').hidden,
  }));
}

// What a reader's browser does and headless Chromium does only now and then: an AudioContext
// made before any click or key stays suspended until one. Installed before the page's scripts.
export function gestureRequired() {
  const Real = window.AudioContext;
  window.AudioContext = class extends Real {
    constructor(options) {
      super(options);
      this.suspend();
    }
  };
}
