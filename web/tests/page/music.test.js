// The show with its music in the page: the worklet player started by a click, report 0 placing
// the show's clock on the audio clock, Space and Right moving picture and sound together, and
// the music's faults (a missing or cut song, a worklet that breaks down, no AudioWorklet, a
// hidden tab, seeks held down). Headless Chromium's audio clock runs in real time with no sound
// card; --autoplay-policy lets a test start the music without a click.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { launch, serveSite, shownStep, waitForStep, gestureRequired } from './browser.js';

const autoplay = ['--autoplay-policy=no-user-gesture-required'];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let site;
before(async () => {
  site = await serveSite();
});
after(async () => {
  await site?.close();
});

// The page's music state (document.body.dataset.music), once it is one of the wanted ones.
async function musicState(page, wanted, timeout = 30000) {
  await page.waitForFunction((states) => states.includes(document.body.dataset.music), wanted, { timeout });
  return page.evaluate(() => document.body.dataset.music);
}

// The show's clock against the audio clock: both read in one turn of the page's loop.
// The audio clock is read just before the show's clock too (`before`), so that a test can tell
// the show's own error from the audio clock moving on between the two readings.
function clocks(page) {
  return page.evaluate(() => {
    const heard = () => (window.corvalisMusic.heardNowMs() - window.corvalisMusic.songHeardMs) / 10;
    const before = heard();
    const show = window.corvalis._corvalisClock();
    return { before, show, heard: heard(), step: window.corvalis._corvalisShownStep() };
  });
}

// Opens the show with its music, started without a click; resolves once the song plays.
async function playing(browser, query = '') {
  await browser.page.goto(`${site.url}index.html${query}`);
  await musicState(browser.page, ['playing']);
  await waitForStep(browser.page, (s) => s >= 0, 'the song\'s first step');
}

test('a click starts the music, the song\'s report 0 starts the show, and its clock then follows the audio clock', async () => {
  const browser = await launch();
  try {
    await browser.page.addInitScript(gestureRequired);
    await browser.page.goto(`${site.url}index.html`);
    await browser.page.waitForFunction(() => !document.getElementById('music').hidden, null, { timeout: 30000 });
    assert.match(await browser.page.textContent('#music'), /Click or press a key to start the show with its music/);
    assert.equal(await browser.page.evaluate(() => document.body.dataset.music), 'waiting');
    await sleep(1000);
    assert.ok((await shownStep(browser.page)) < 0, 'the title waits for the song');
    const clicked = Date.now();
    await browser.page.mouse.click(320, 240);
    await musicState(browser.page, ['playing']);
    const started = Date.now() - clicked;
    console.log(`the music started ${started} ms after the click`);
    assert.ok(await browser.page.evaluate(() => document.getElementById('music').hidden), 'the line goes with the click');
    await waitForStep(browser.page, (s) => s >= 0, 'the song\'s first step');
    // The show counts whole centiseconds from the centisecond the song was heard in, so it reads
    // less than 1 cs either side of the audio clock; anything past that is the show's error.
    let worst = 0, stray = -Infinity;
    for (let i = 0; i < 30; i++) {
      const c = await clocks(browser.page);
      worst = Math.max(worst, Math.abs(c.show - c.heard));
      stray = Math.max(stray, c.show - (c.heard + 1), c.before - 1 - c.show);
      await sleep(1000);
    }
    console.log(`over 30 s the show's clock stood at most ${worst.toFixed(2)} cs from the audio clock read after it, `
      + `and at most ${(stray + 1).toFixed(2)} cs from the nearer of the two readings around it`);
    assert.ok(stray < 0, `the show's clock strayed ${(stray + 1).toFixed(2)} cs from the audio clock`);
  } finally {
    await browser.close();
  }
});

test('Space stops and resumes the picture and the sound together; Right moves both', async () => {
  const browser = await launch({ flags: autoplay });
  const page = browser.page;
  try {
    await playing(browser);
    await waitForStep(page, (s) => s >= 300, 'three seconds of show');
    // A capture of the player's output that spans the pause: the frames a pause puts between
    // are counted apart.
    await page.evaluate(() => {
      window.captured = null;
      window.corvalisMusic.onCaptured = (c) => { window.captured = { paused: c.paused, frames: c.left.length }; };
      window.corvalisMusic.node.port.postMessage({ capture: 48000 });
    });
    await page.keyboard.press(' ');
    assert.equal(await musicState(page, ['paused']), 'paused');
    const heldAt = await shownStep(page);
    await sleep(1500);
    assert.equal(await shownStep(page), heldAt, 'the picture stands while paused');
    await page.keyboard.press(' ');
    assert.equal(await musicState(page, ['playing']), 'playing');
    await waitForStep(page, (s) => s > heldAt, 'the picture going on');
    await page.waitForFunction(() => window.captured !== null, null, { timeout: 10000 });
    const captured = await page.evaluate(() => window.captured);
    const sampleRate = await page.evaluate(() => window.corvalisMusic.context.sampleRate);
    assert.ok(captured.paused / sampleRate > 1.2, `the sound stood ${(captured.paused / sampleRate).toFixed(2)} s`);
    // The audio clock ran on through the pause; the show's clock and the sound both stood, for
    // the same time.
    const after = await clocks(page);
    const soundStood = captured.paused / sampleRate * 100;
    assert.ok(Math.abs(after.heard - after.show - soundStood) <= 3,
              `the clock stood ${(after.heard - after.show).toFixed(1)} cs, the sound ${soundStood.toFixed(1)} cs`);

    // Right: the picture goes 5 s on at once, and the player is sent after it.
    const before = await shownStep(page);
    await page.keyboard.press('ArrowRight');
    await waitForStep(page, (s) => s >= before + 500, 'the seek');
    await page.waitForFunction(() => window.corvalis._corvalisSongPositionMs() >= 0 &&
                               !window.corvalis._corvalisMusicFollowing(), null, { timeout: 5000 });
    const songMs = await page.evaluate(() => window.corvalis._corvalisSongPositionMs());
    const shown = await shownStep(page);
    assert.ok(Math.abs(songMs - (before + 500) * 10) < 1000, `the music went to ${songMs} ms, the picture to ${shown} cs`);
  } finally {
    await browser.close();
  }
});

test('seeks held down for five seconds: the picture never waits, the sound follows the last seek, memory stays flat', async () => {
  const browser = await launch({ flags: autoplay });
  const page = browser.page;
  try {
    await playing(browser);
    await waitForStep(page, (s) => s >= 200, 'two seconds of show');
    const session = await page.context().newCDPSession(page);
    await session.send('Performance.enable');
    const heap = async () => (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === 'JSHeapUsedSize').value;
    const frames = () => page.evaluate(() => window.corvalis._corvalisFramesShown());
    const f0 = await frames();
    await sleep(2000);
    const quiet = ((await frames()) - f0) / 2;
    const heapBefore = await heap();
    const wasmBefore = await page.evaluate(() => window.corvalis.HEAPU8.length);
    const f1 = await frames();
    const began = Date.now();
    for (let i = 0; Date.now() - began < 5000; i++) {
      await page.keyboard.press(i % 2 === 0 ? 'ArrowRight' : 'ArrowLeft');
      await sleep(33);
    }
    const held = ((await frames()) - f1) / ((Date.now() - began) / 1000);
    console.log(`frames a second: ${quiet.toFixed(0)} before, ${held.toFixed(0)} with the keys held`);
    assert.ok(held > 0.8 * quiet, `the frames waited: ${held.toFixed(0)} a second against ${quiet.toFixed(0)}`);
    await page.keyboard.press('ArrowRight');
    const target = await shownStep(page);
    await page.waitForFunction(() => !window.corvalis._corvalisMusicFollowing(), null, { timeout: 5000 });
    const songMs = await page.evaluate(() => window.corvalis._corvalisSongPositionMs());
    assert.ok(Math.abs(songMs - target * 10) < 1000, `the music is at ${songMs} ms after the last seek to ${target} cs`);
    await session.send('HeapProfiler.collectGarbage');
    const heapGrew = (await heap()) - heapBefore;
    const wasmGrew = (await page.evaluate(() => window.corvalis.HEAPU8.length)) - wasmBefore;
    console.log(`the page's heap grew ${(heapGrew / 1024).toFixed(0)} KiB, the program's memory ${wasmGrew} bytes`);
    assert.ok(heapGrew < 4 * 1024 * 1024, `the page's heap grew ${heapGrew} bytes`);
    assert.equal(wasmGrew, 0, 'the program\'s memory grew');
  } finally {
    await browser.close();
  }
});

test('hidden for a minute and shown again, the picture is with the music again at once', async () => {
  const browser = await launch({ flags: autoplay });
  const page = browser.page;
  try {
    // What a browser does to a hidden tab: no animation frames, while the sound plays on.
    await page.addInitScript(() => {
      let hidden = false;
      const held = [];
      const nextFrame = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (callback) => nextFrame((time) => (hidden ? held.push(callback) : callback(time)));
      window.corvalisHide = (on) => {
        hidden = on;
        if (!on) nextFrame((time) => held.splice(0).forEach((callback) => callback(time)));
      };
    });
    await playing(browser);
    await waitForStep(page, (s) => s >= 2700, 'the fireworks');
    await page.evaluate(() => window.corvalisHide(true));
    await sleep(60000);
    await page.evaluate(() => window.corvalisHide(false));
    const shown = Date.now();
    let c;
    do {
      c = await clocks(page);
      if (Math.abs(c.step - c.show) <= 2) break;
      await sleep(20);
    } while (Date.now() - shown < 5000);
    console.log(`the picture was with the music again ${Date.now() - shown} ms after the tab was shown`);
    assert.ok(Math.abs(c.step - c.show) <= 2, `the picture at ${c.step} cs, its clock at ${c.show} cs`);
    assert.ok(Math.abs(c.show - c.heard) <= 1, 'the clock is the music\'s');
  } finally {
    await browser.close();
  }
});

// A song the server does not give, or gives cut short: one line under the picture, and the
// show waits on its title.
for (const [fault, says] of [['missing', /The song msx\/qsm_insomnia.xm cannot be loaded: the server answered 404/],
                             ['cut', /The music stopped: .*qsm_insomnia.xm.*The show waits on its title/]]) {
  test(`a song ${fault} on the server: one line, and the title waits`, async () => {
    const faulty = await serveSite({ '/msx/qsm_insomnia.xm': fault });
    const browser = await launch({ flags: autoplay });
    try {
      await browser.page.goto(`${faulty.url}index.html`);
      assert.equal(await musicState(browser.page, ['failed']), 'failed');
      assert.match(await browser.page.textContent('#music'), says);
      await sleep(1500);
      assert.ok((await shownStep(browser.page)) < 0, 'the title still waits');
    } finally {
      await browser.close();
      await faulty.close();
    }
  });
}

// The worklet's module with its render made to throw what a trapping wasm throws, once it has
// played a few hundred quanta: the real module, served under another name, wrapped.
const breakingModule = `import createRealModule from '/music/real-openmpt-player.js';
export default async function createMusicModule() {
    const wasm = await createRealModule();
    let real = wasm._musicRender;
    let calls = 0;
    const broken = (...args) => {
        if (++calls > 300) throw new WebAssembly.RuntimeError('unreachable executed');
        return real(...args);
    };
    Object.defineProperty(wasm, '_musicRender', { get: () => broken, set: (f) => { real = f; } });
    return wasm;
}
`;

test('a worklet that breaks down: report 2, and the show goes back to its title', async () => {
  const faulty = await serveSite({ '/music/openmpt-player.js': { body: breakingModule },
                                   '/music/real-openmpt-player.js': { from: '/music/openmpt-player.js' } });
  const browser = await launch({ flags: autoplay });
  const page = browser.page;
  try {
    await page.goto(`${faulty.url}index.html`);
    await musicState(page, ['playing']);
    await waitForStep(page, (s) => s >= 0, 'the song\'s first step');
    assert.equal(await musicState(page, ['failed']), 'failed');
    assert.match(await page.textContent('#music'), /The music stopped: the player broke down: RuntimeError: unreachable executed/);
    await waitForStep(page, (s) => s < 0, 'the title again');
  } finally {
    await browser.close();
    await faulty.close();
  }
});

test('no AudioWorklet: the page says so and offers the show without music', async () => {
  const browser = await launch({ flags: autoplay });
  const page = browser.page;
  try {
    await page.addInitScript(() => { delete window.AudioWorkletNode; });
    await page.goto(`${site.url}index.html`);
    await page.waitForFunction(() => document.body.dataset.state === 'message', null, { timeout: 30000 });
    assert.match(await page.textContent('#message'), /cannot play the music: it offers no AudioWorklet/);
    await page.click('#message a');
    assert.equal(await musicState(page, ['silent']), 'silent');
    await waitForStep(page, (s) => s >= 100, 'the silent show');
  } finally {
    await browser.close();
  }
});
