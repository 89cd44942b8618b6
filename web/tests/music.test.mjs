// The music worklet in headless Chromium, driven with the records of docs/protocol.md over its
// MessagePort as the page drives it: the song it plays from the start and after seeks is the
// desktop player's render sample for sample, a pause holds the song where it stands, the reports
// come when their sound is rendered and are placed on the context's clock, records that mean
// nothing are answered unchanged and malformed ones not at all, and a song that cannot load,
// the stop command and a wasm that breaks down each end the player with report 2. The reference
// render is the desktop player's own song code against the system's libopenmpt (reference.cpp),
// built by run.sh into CORVALIS_WEB_OUT (default web/build) with the worklet.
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

// Commands and reports (docs/protocol.md).
const songPlays = 0;
const songLoading = 1;
const songStopped = 2;
const stop = 2;
const pauseResume = 3;
const seek = 4;

// How long a sender waits for an answer before it counts as none (the demo's answerWaitMs).
const answerWaitMs = 500;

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

// A worklet whose wasm breaks down at one place: the real module with one function made to throw
// what a trapping wasm throws, after it has worked `after` times; or, at 'start', a module that
// never instantiates. Served from its own folder beside copies of processor.js and messages.js.
function brokenModule(where, fn, afterCalls) {
    if (where === 'start') {
        return 'export default async function createMusicModule() { throw new Error(\'the module did not compile\'); }\n';
    }
    return `import createRealModule from '/music/openmpt-player.js';
export default async function createMusicModule() {
    const wasm = await createRealModule();
    let real = wasm.${fn};
    let calls = 0;
    const broken = (...args) => {
        if (++calls > ${afterCalls}) throw new WebAssembly.RuntimeError('unreachable executed');
        return real(...args);
    };
    // Emscripten's export replaces itself with the wasm's function on its first call: that
    // becomes the real one, and the broken one stays.
    Object.defineProperty(wasm, '${fn}', { get: () => broken, set: (f) => { real = f; } });
    return wasm;
}
`;
}

const breakdowns = [
    { where: 'start', reports: [songStopped], reason: 'the music player cannot start: Error: the module did not compile' },
    { where: 'load', fn: '_musicLoad', after: 0, reports: [songLoading, songStopped],
        reason: 'the player broke down loading the song msx/qsm_insomnia.xm: RuntimeError: unreachable executed' },
    { where: 'seek', fn: '_musicSeek', after: 0, reports: [songLoading, songPlays, songStopped],
        reason: 'the player broke down seeking: RuntimeError: unreachable executed' },
    { where: 'render', fn: '_musicRender', after: 40, reports: [songLoading, songPlays, songStopped],
        reason: 'the player broke down: RuntimeError: unreachable executed' },
];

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
    for (const b of breakdowns) {
        const folder = path.join(fixtures, `broken-${b.where}`);
        fs.mkdirSync(folder);
        for (const f of ['processor.js', 'messages.js']) fs.copyFileSync(path.join(out, 'music', f), path.join(folder, f));
        fs.writeFileSync(path.join(folder, 'openmpt-player.js'), brokenModule(b.where, b.fn, b.after));
    }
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

// A fresh page with the worklet started at the rate (options: processor, the module's URL;
// suspended, the context held until resume).
async function worklet(rate = 48000, options = {}) {
    const page = await browser.context.newPage();
    await page.goto(`${server.origin}/tests/music.html`);
    await page.waitForFunction(() => window.music);
    assert.equal(await page.evaluate(([r, o]) => music.start(r, o), [rate, options]), rate);
    return page;
}

const giveSong = (page, url = '/msx/qsm_insomnia.xm', name = 'msx/qsm_insomnia.xm') =>
    page.evaluate(([u, n]) => music.song(u, n), [url, name]);
const send = (page, command, text = '', timeoutMs = 2000) =>
    page.evaluate(([c, t, w]) => music.send(c, t, w), [command, text, timeoutMs]);
const next = (page, command, options = {}) => page.evaluate(([c, o]) => music.next(c, o), [command, options]);
const reports = (page) => page.evaluate(() => music.reports);
const capture = (page, frames) => page.evaluate((f) => music.capture(f), frames);
const captured = (page, index = 0) => page.evaluate((i) => music.captured(i), index);
const contextTime = (page) => page.evaluate(() => music.contextTime());

// A page whose song plays: resolves to {page, start}, start the song's report 0.
async function playing(rate = 48000) {
    const page = await worklet(rate);
    await giveSong(page);
    return { page, start: (await next(page, songPlays)).report };
}

// The song's frame at which a report's news was heard: frames rendered since the song's first
// quantum (no pause in between).
const frameOf = (report, start, rate) => Math.round((report.heard - start.heard) * rate);

// True when the time is the start of a render quantum (128 frames) at the rate.
function onQuantumStart(seconds, rate) {
    const quanta = (seconds * rate) / 128;
    return Math.abs(quanta - Math.round(quanta)) < 1e-6;
}

// A report as the protocol has it: a valid record, and nothing beside it but heard on report 0.
function assertWellFormed(report) {
    assert.deepEqual(report.header, { size: 1048, type: 5, length: 1048, pointers: [0, 0, 0, 0] }, 'a valid record');
    assert.deepEqual(report.keys, report.command === songPlays ? ['heard', 'record'] : ['record']);
}

// The player is gone: it answers nothing, sends nothing, plays nothing.
async function assertGone(page) {
    const before = await reports(page);
    const answers = await Promise.all([send(page, pauseResume, '', answerWaitMs), send(page, seek, 'seek 1000', answerWaitMs),
        send(page, 99, '', answerWaitMs)]);
    assert.deepEqual(answers, [null, null, null], 'no record is answered');
    await capture(page, 128);
    await page.waitForTimeout(200);
    assert.equal(await page.evaluate(() => music.level()), 0, 'silent');
    assert.deepEqual(await reports(page), before, 'nothing more is sent');
    assert.equal(await page.evaluate(() => music.captures.length), 0, 'nothing more is played');
}

describe('the worklet plays the desktop player\'s song', () => {
    for (const rate of [48000, 44100]) {
        test(`from the start at ${rate} Hz: report 1, then report 0 placed at its quantum's start`, async () => {
            const page = await worklet(rate);
            const frames = rate * 2;
            await capture(page, frames);
            const sent = await contextTime(page);
            await giveSong(page);
            const { report: start, index } = await next(page, songPlays);
            const all = await reports(page);
            assert.deepEqual(all.map((r) => [r.command, r.text]), [[songLoading, ''], [songPlays, '']]);
            all.forEach(assertWellFormed);
            assert.ok(start.heard >= sent && start.heard <= all[index].arrived, `heard at ${start.heard} s, sent at ${sent} s`);
            assert.ok(onQuantumStart(start.heard, rate), `${start.heard} s is a quantum's start`);
            const c = await captured(page);
            assert.equal(c.from, 0);
            assert.equal(c.paused, 0);
            assert.ok(loudest(c.left) > 0.05, 'the song sounds');
            assert.ok(largestDifference(c, reference(rate, [`render:${frames}`]).stereo, 0) <= 1e-6);
            await page.close();
        });
    }

    test('held by a suspended context: the start and a seek made before it are heard with the first quantum', async () => {
        const page = await worklet(48000, { suspended: true });
        await giveSong(page);
        await next(page, songLoading);
        const answer = await send(page, seek, 'seek 130000');
        await capture(page, 24000);
        await page.waitForTimeout(300);
        assert.deepEqual((await reports(page)).map((r) => r.command), [songLoading], 'nothing is heard yet');
        // A suspended context's clock stands still: the first quantum after the resume starts
        // where it stands, and that quantum is the song's first.
        const resumed = await contextTime(page);
        await page.evaluate(() => music.resume());
        await next(page, songPlays, { text: 'seek 130000' });
        const heard = (await reports(page)).slice(1);
        assert.deepEqual(heard.map((r) => [r.command, r.text]), [[songPlays, ''], [songPlays, 'seek 130000']]);
        for (const r of heard) {
            assert.ok(onQuantumStart(r.heard, 48000));
            assert.ok(Math.abs(r.heard - resumed) < 1e-9, `heard at ${r.heard} s, resumed at ${resumed} s`);
        }
        const c = await captured(page);
        assert.equal(c.from, 0);
        const { stereo, reached } = reference(48000, ['seek:130000', 'render:24000']);
        assert.equal(answer.text, `at 130000 ${reached[0]}`);
        assert.ok(largestDifference(c, stereo, 0) <= 1e-6, 'the song starts at the seek\'s place');
        await page.close();
    });

    test('after a seek to 130 s while it plays: the answer, the report, and the sound', async () => {
        const { page, start } = await playing();
        await capture(page, 48000 * 2);
        await page.waitForTimeout(300);
        const answer = await send(page, seek, 'seek 130000');
        const { report } = await next(page, songPlays, { text: 'seek 130000' });
        assertWellFormed(report);
        assert.ok(onQuantumStart(report.heard, 48000));
        const at = frameOf(report, start, 48000);
        const c = await captured(page);
        assert.ok(at > c.from && c.from + c.left.length - at >= 48000, 'the capture spans the seek and a second after it');
        const { stereo, reached } = reference(48000, [`render:${at}`, 'seek:130000', `render:${c.from + c.left.length - at}`]);
        assert.equal(answer.command, seek);
        assert.equal(answer.text, `at 130000 ${reached[0]}`, 'the position the desktop player reaches');
        assert.ok(largestDifference(c, stereo, c.from) <= 1e-6);
        await page.close();
    });

    test('seeks in quick succession: each answered in order, the sound follows the last', async () => {
        const { page, start } = await playing();
        // 300 s: past the end, into the loop; eleven digits: the longest moment a seek names.
        const seeks = [20000, 60000, 300000, 99999999999, 90000, 130000];
        await capture(page, 48000);
        const answers = await page.evaluate((s) => music.sendSpaced(s.map((ms) => [4, `seek ${ms}`]), 2), seeks);
        const last = (await next(page, songPlays, { text: 'seek 130000' })).report;
        const heard = (await reports(page)).filter((r) => r.text.startsWith('seek '));
        assert.deepEqual(heard.at(-1), last, 'the last report names the last seek');
        const order = heard.map((r) => seeks.indexOf(Number(r.text.slice(5))));
        assert.ok(order.every((i, k) => i >= 0 && (k === 0 || i > order[k - 1])), `reports of the seeks in order: ${order}`);
        // A seek with no report of its own was replaced before a quantum was rendered: it was
        // made at the frame of the seek after it.
        const frames = new Array(seeks.length);
        for (let i = seeks.length - 1; i >= 0; --i) {
            const r = heard.find((h) => h.text === `seek ${seeks[i]}`);
            frames[i] = r ? frameOf(r, start, 48000) : frames[i + 1];
        }
        const c = await captured(page);
        const steps = [];
        let rendered = 0;
        seeks.forEach((ms, i) => {
            steps.push(`render:${frames[i] - rendered}`, `seek:${ms}`);
            rendered = frames[i];
        });
        assert.ok(c.from + c.left.length - rendered >= 24000, 'half a second after the last seek');
        steps.push(`render:${c.from + c.left.length - rendered}`);
        const { stereo, reached } = reference(48000, steps);
        assert.deepEqual(answers.map((a) => a.text), seeks.map((ms, i) => `at ${ms} ${reached[i]}`),
            'each seek reaches the desktop player\'s position');
        assert.ok(largestDifference(c, stereo, c.from) <= 1e-6);
        await page.close();
    });

    test('a pause holds the song where it stands; the resume goes on from there', async () => {
        const page = await worklet();
        await capture(page, 48000);
        await giveSong(page);
        await next(page, songPlays);
        await page.waitForTimeout(300);
        assert.equal((await send(page, pauseResume)).command, pauseResume, 'the pause is answered unchanged');
        await page.waitForTimeout(200);
        assert.equal(await page.evaluate(() => music.level()), 0, 'silent while paused');
        await page.waitForTimeout(300);
        assert.deepEqual(await send(page, pauseResume), { command: pauseResume, text: '', header: { size: 1048, type: 5, length: 1048, pointers: [0, 0, 0, 0] } });
        const c = await captured(page);
        assert.ok(c.paused >= 0.3 * 48000, `silent for ${c.paused} frames while paused`);
        assert.ok(largestDifference(c, reference(48000, ['render:48000']).stereo, 0) <= 1e-6,
            'the song goes on from the frame where it stopped');
        assert.deepEqual((await reports(page)).map((r) => r.command), [songLoading, songPlays], 'no report for a pause');
        await page.close();
    });

    test('seeks while paused are made at once; the last is reported after the resume', async () => {
        const { page } = await playing();
        await page.waitForTimeout(200);
        await send(page, pauseResume);
        const answers = [await send(page, seek, 'seek 60000'), await send(page, seek, 'seek 130000')];
        await capture(page, 24000);
        await page.waitForTimeout(300);
        assert.equal((await reports(page)).length, 2, 'nothing is heard while paused');
        const resumed = await contextTime(page);
        await send(page, pauseResume);
        const { report } = await next(page, songPlays, { text: 'seek 130000' });
        assert.ok(report.heard >= resumed, 'heard after the resume');
        const c = await captured(page);
        assert.ok(c.paused > 0);
        const { stereo, reached } = reference(48000, [`render:${c.from}`, 'seek:60000', 'seek:130000', 'render:24000']);
        assert.deepEqual(answers.map((a) => a.text), [`at 60000 ${reached[0]}`, `at 130000 ${reached[1]}`]);
        assert.ok(largestDifference(c, stereo, c.from) <= 1e-6, 'the resume plays the last seek\'s place');
        await page.waitForTimeout(200);
        assert.deepEqual((await reports(page)).map((r) => r.text), ['', '', 'seek 130000'], 'the earlier seek is never reported');
        await page.close();
    });

    test('stop: answered, report 2, then silence and no more answers', async () => {
        const { page } = await playing();
        await page.waitForTimeout(200);
        assert.ok(await page.evaluate(() => music.level()) > 0.01, 'the song sounds');
        const answer = await send(page, stop);
        assert.equal(answer.command, stop);
        assert.equal(answer.text, '');
        const { report } = await next(page, songStopped);
        assertWellFormed(report);
        assert.equal(report.text, '');
        await assertGone(page);
        await page.close();
    });
});

describe('records that mean nothing', () => {
    // Records the player must drop: no answer, nothing changes. Each is sent as a pause and as
    // a seek, either of which would show in the sound.
    const malformed = [
        { what: 'a byte short', size: 1047 },
        { what: 'a byte long', size: 1049 },
        { what: 'empty', size: 0 },
        { what: 'ln_Type 0', type: 0 },
        { what: 'ln_Type 4', type: 4 },
        { what: 'mn_Length 1047', length: 1047 },
        { what: 'mn_Length 1048 big-endian', length: 0x1804 },
    ];
    // Records answered unchanged and acted on never: unknown commands, and seeks whose text does
    // not name a moment as "seek MS" does. The pointer fields come back zero, as on the wire.
    const unknown = [
        { command: 0 }, { command: 1 }, { command: 5 }, { command: -1 }, { command: 2147483647 }, { command: -2147483648 },
        { command: seek, text: 'seek' }, { command: seek, text: 'seek ' }, { command: seek, text: 'seek -5' },
        { command: seek, text: 'seek 12a' }, { command: seek, text: 'Seek 1000' }, { command: seek, text: 'seek 1000 ' },
        { command: seek, text: 'seek 123456789012' }, { command: seek, text: '' },
        { command: 7, text: 'any words', pri: 9, pointers: [1, 2, 3, 4] },
    ];

    test('malformed records are not answered, unknown ones are answered unchanged, and the song plays on', async () => {
        const page = await worklet();
        await capture(page, 48000 * 2);
        await giveSong(page);
        await next(page, songPlays);
        const dropped = await page.evaluate(([cases, wait]) => Promise.all(cases.flatMap((c) =>
            [music.record({ ...c, command: 3 }), music.record({ ...c, command: 4, text: 'seek 130000' })])
            .map((bytes) => music.sendBytes(bytes, wait))), [malformed, answerWaitMs]);
        dropped.forEach((answer, i) => assert.equal(answer, null, `${malformed[i >> 1].what}: no answer`));
        assert.equal(await page.evaluate(() => music.captures.length), 0, 'the capture spans the records');
        for (const c of unknown) {
            const [sent, answer] = await page.evaluate(async (r) => {
                const bytes = music.record(r);
                return [bytes, await music.sendBytes(bytes)];
            }, c);
            const expected = sent.slice();
            expected.fill(0, 0, 8);
            expected.fill(0, 10, 18);
            assert.deepEqual(answer, expected, `${JSON.stringify(c)}: answered unchanged but for the pointer fields`);
        }
        const c = await captured(page);
        assert.equal(c.paused, 0, 'never paused');
        assert.ok(largestDifference(c, reference(48000, ['render:96000']).stereo, 0) <= 1e-6, 'never moved');
        assert.deepEqual((await reports(page)).map((r) => r.command), [songLoading, songPlays], 'nothing reported');
        await page.close();
    });

    test('a record with no reply port is no connection: the player neither acts nor answers', async () => {
        const { page } = await playing();
        // As an answer to a report would come back, if the page sent one: a stop and a pause.
        await page.evaluate(() => [2, 3].forEach((command) => music.postBare(music.record({ command }))));
        await page.waitForTimeout(300);
        assert.ok(await page.evaluate(() => music.level()) > 0.01, 'the song still sounds');
        assert.equal((await send(page, 99)).command, 99, 'the player still answers');
        assert.deepEqual((await reports(page)).map((r) => r.command), [songLoading, songPlays]);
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
        test(`${c.what}: report 1, then report 2 with the reason, and the player is gone`, async () => {
            const page = await worklet();
            await giveSong(page, c.url, c.url.slice(1));
            await next(page, songStopped);
            const all = await reports(page);
            assert.deepEqual(all.map((r) => [r.command, r.text]), [[songLoading, ''], [songStopped, c.reason]]);
            all.forEach(assertWellFormed);
            await giveSong(page);  // a second song is no second chance: the player has gone
            await assertGone(page);
            await page.close();
        });
    }
});

describe('the wasm breaks down', () => {
    for (const b of breakdowns) {
        test(`at ${b.where}: report 2 with the reason, and the player is gone`, async () => {
            const page = await worklet(48000, { processor: `/fixtures/broken-${b.where}/processor.js` });
            await giveSong(page);
            if (b.where === 'seek') {
                await next(page, songPlays);
                assert.equal(await send(page, seek, 'seek 130000', answerWaitMs), null, 'the seek is not answered');
            }
            await next(page, songStopped);
            const all = await reports(page);
            assert.deepEqual(all.map((r) => r.command), b.reports);
            assert.equal(all.at(-1).text, b.reason);
            all.forEach(assertWellFormed);
            await assertGone(page);
            await page.close();
        });
    }
});
