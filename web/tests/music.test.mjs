// The music worklet in headless Chromium: the song it plays from the start and after seeks is
// the desktop player's render sample for sample, a pause holds the song where it stands, and
// songs that cannot load fail at once with the desktop player's reason. The reference render is
// the desktop player's own song code against the system's libopenmpt (reference.cpp), built by
// run.sh into CORVALIS_WEB_OUT (default web/build) with the worklet.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from './browser.mjs';
import { serve } from './serve.mjs';

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const out = process.env.CORVALIS_WEB_OUT ?? path.join(web, 'build');
const songFile = path.join(web, '..', 'data', 'msx', 'qsm_insomnia.xm');
const referenceTool = path.join(out, 'tests', 'reference');

// The desktop player's render of the song at the rate, through the steps (render:N, seek:MS):
// the interleaved stereo floats, and the song's position in ms that each seek reached.
function reference(rate, steps) {
    const file = path.join(fixtures, 'reference.f32');
    const answers = execFileSync(referenceTool, [songFile, String(rate), file, ...steps], { encoding: 'utf8' });
    const bytes = fs.readFileSync(file);
    fs.rmSync(file);
    const stereo = new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
    return { stereo, reached: answers.trim().split('\n').filter(Boolean).map((line) => Number(line.split(' ')[2])) };
}

// The largest difference between a capture and the reference's frames from `from` on.
function largestDifference(capture, stereo, from) {
    assert.ok(stereo.length >= 2 * (from + capture.left.length), 'the reference is long enough');
    let largest = 0;
    for (let i = 0; i < capture.left.length; ++i) {
        largest = Math.max(largest, Math.abs(capture.left[i] - stereo[2 * (from + i)]),
            Math.abs(capture.right[i] - stereo[2 * (from + i) + 1]));
    }
    return largest;
}

function loudest(samples) {
    return samples.reduce((m, s) => Math.max(m, Math.abs(s)), 0);
}

let fixtures;
let server;
let browser;

before(async () => {
    assert.ok(fs.existsSync(path.join(out, 'music', 'processor.js')), `no worklet in ${out}/music: run web/tests/run.sh`);
    fixtures = fs.mkdtempSync(path.join(os.tmpdir(), 'corvalis-music-'));
    const song = fs.readFileSync(songFile);
    fs.writeFileSync(path.join(fixtures, 'cut.xm'), song.subarray(0, song.length - 1000));
    fs.writeFileSync(path.join(fixtures, 'text.xm'), 'just words\n');
    fs.writeFileSync(path.join(fixtures, 'empty.xm'), '');
    server = await serve({
        '/music/': path.join(out, 'music'),
        '/tests/': path.join(web, 'tests'),
        '/msx/': path.dirname(songFile),
        '/fixtures/': fixtures,
    });
    browser = await launchBrowser();
});

after(async () => {
    await browser?.close();
    await server?.close();
    if (fixtures) fs.rmSync(fixtures, { recursive: true, force: true });
});

// A fresh page with the worklet started at the rate.
async function worklet(rate = 48000) {
    const page = await browser.context.newPage();
    await page.goto(`${server.origin}/tests/music.html`);
    await page.waitForFunction(() => window.music);
    assert.equal(await page.evaluate((r) => music.start(r), rate), rate);
    return page;
}

async function loadSong(page, url = '/msx/qsm_insomnia.xm', name = 'msx/qsm_insomnia.xm') {
    await page.evaluate(([u, n]) => music.load(u, n), [url, name]);
}

const next = (page, type, after = 0) => page.evaluate(([t, a]) => music.next(t, a), [type, after]);
const send = (page, message) => page.evaluate((m) => music.send(m), message);

describe('the worklet plays the desktop player\'s song', () => {
    for (const rate of [48000, 44100]) {
        test(`from the start at ${rate} Hz`, async () => {
            const page = await worklet(rate);
            const frames = rate * 2;
            await loadSong(page);
            await send(page, { type: 'capture', frames });
            await send(page, { type: 'play' });
            const loaded = (await next(page, 'loaded')).event;
            assert.ok(Math.abs(loaded.duration - 270) < 5, `one play-through lasts ${loaded.duration} s`);
            const playing = (await next(page, 'playing')).event;
            assert.equal(playing.ms, null, 'the start, not a seek');
            assert.ok(playing.frame >= 0 && Math.abs(playing.time - playing.frame / rate) < 1e-9, 'placed on the context\'s clock');
            const capture = await page.evaluate(() => music.captured());
            assert.equal(capture.from, 0);
            assert.ok(loudest(capture.left) > 0.05, 'the song sounds');
            assert.ok(largestDifference(capture, reference(rate, [`render:${frames}`]).stereo, 0) <= 1e-6);
            await page.close();
        });
    }

    test('after a seek to 130 s while it plays', async () => {
        const page = await worklet();
        await loadSong(page);
        await send(page, { type: 'play' });
        await next(page, 'playing');
        await send(page, { type: 'capture', frames: 48000 * 2 });
        await page.waitForTimeout(300);
        await send(page, { type: 'seek', ms: 130000 });
        const { event: at, index } = await next(page, 'at');
        assert.equal(at.ms, 130000);
        assert.equal((await next(page, 'playing', index)).event.ms, 130000, 'the new place is reported');
        const capture = await page.evaluate(() => music.captured());
        const afterSeek = capture.from + capture.left.length - at.rendered;
        assert.ok(at.rendered > capture.from && afterSeek >= 48000, 'the capture spans the seek and a second after it');
        const { stereo, reached } = reference(48000, [`render:${at.rendered}`, 'seek:130000', `render:${afterSeek}`]);
        assert.equal(at.songMs, reached[0], 'the position the desktop player reaches');
        assert.ok(largestDifference(capture, stereo, capture.from) <= 1e-6);
        await page.close();
    });

    test('seeks in quick succession: the sound follows the last', async () => {
        const page = await worklet();
        await loadSong(page);
        await send(page, { type: 'play' });
        await next(page, 'playing');
        const seeks = [20000, 60000, 300000, 90000, 130000];  // 300 s: past the end, into the loop
        await send(page, { type: 'capture', frames: 48000 });
        await page.evaluate((ms) => music.sendSpaced(ms.map((m) => ({ type: 'seek', ms: m })), 2), seeks);
        const steps = [];
        const answers = [];
        let rendered = 0;
        let index = 0;
        for (const ms of seeks) {
            let at;
            ({ event: at, index } = await next(page, 'at', index + 1));
            assert.equal(at.ms, ms, 'the seeks are answered in order');
            steps.push(`render:${at.rendered - rendered}`, `seek:${ms}`);
            answers.push(at.songMs);
            rendered = at.rendered;
        }
        const capture = await page.evaluate(() => music.captured());
        const reports = await page.evaluate(() => music.events.filter((e) => e.type === 'playing').map((e) => e.ms));
        assert.equal(reports.at(-1), 130000, 'the last report names the last seek');
        steps.push(`render:${capture.from + capture.left.length - rendered}`);
        assert.ok(capture.from + capture.left.length - rendered >= 24000, 'half a second after the last seek');
        const { stereo, reached } = reference(48000, steps);
        assert.deepEqual(answers, reached, 'each seek reaches the desktop player\'s position');
        assert.ok(largestDifference(capture, stereo, capture.from) <= 1e-6);
        await page.close();
    });

    test('a pause holds the song where it stands, and stop silences it', async () => {
        const page = await worklet();
        await loadSong(page);
        await send(page, { type: 'capture', frames: 48000 });
        await send(page, { type: 'play' });
        await next(page, 'playing');
        await page.waitForTimeout(300);
        await send(page, { type: 'pause' });
        await page.waitForTimeout(500);
        await send(page, { type: 'resume' });
        const capture = await page.evaluate(() => music.captured());
        assert.ok(capture.paused >= 0.3 * 48000, `silent for ${capture.paused} frames while paused`);
        assert.ok(largestDifference(capture, reference(48000, ['render:48000']).stereo, 0) <= 1e-6,
            'the song goes on from the frame where it stopped');
        await send(page, { type: 'stop' });
        await next(page, 'stopped');
        await send(page, { type: 'play' });
        await send(page, { type: 'capture', frames: 128 });
        await page.waitForTimeout(300);
        assert.equal(await page.evaluate(() => music.events.filter((e) => e.type === 'captured').length), 1,
            'nothing plays after the stop');
        await page.close();
    });
});

describe('a song that cannot load', () => {
    const cases = [
        { what: 'missing', url: '/fixtures/missing.xm', reason: 'cannot read the song fixtures/missing.xm' },
        { what: 'cut short', url: '/fixtures/cut.xm', reason: 'the song fixtures/cut.xm is cut short by 1000 bytes' },
        { what: 'not a module', url: '/fixtures/text.xm', reason: 'the song fixtures/text.xm is not a module' },
        { what: 'empty', url: '/fixtures/empty.xm', reason: 'the song fixtures/empty.xm is not a module' },
    ];
    for (const c of cases) {
        test(`${c.what}: fails at once with the reason, and the worklet still plays the next song`, async () => {
            const page = await worklet();
            await loadSong(page, c.url, c.url.slice(1));
            await send(page, { type: 'play' });
            const { event, index } = await next(page, 'failed');
            assert.equal(event.reason, c.reason);
            assert.ok(!/\n/.test(event.reason), 'one line');
            await loadSong(page);
            await send(page, { type: 'play' });
            await next(page, 'loaded', index);
            await next(page, 'playing', index);
            const types = await page.evaluate(() => music.events.map((e) => e.type));
            assert.deepEqual(types, ['failed', 'loaded', 'playing'], 'nothing played before the good song');
            await page.close();
        });
    }
});
