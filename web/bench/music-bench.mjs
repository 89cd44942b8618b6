// What the music worklet costs, measured in Debian's headless Chromium:
// - processor time of the worklet's audio thread per second of music, while the song plays
//   (6 s to 26 s of it, as the desktop player's figure) and while the worklet is idle (Web
//   Audio's own quantum loop), from the thread's scheduler statistics (ns);
// - the decoding code alone, flat out, the whole song in 128-frame quanta (the same wasm on the
//   page's thread, its processor time likewise), the least of three runs;
// - the start: the worklet's module added, the song loaded, the resume (the click) to report 0;
// - the size of the worklet bundle and of the wasm inside it, raw and gzipped.
// Run web/music/build.sh first; then: node web/bench/music-bench.mjs
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from '../tests/browser.mjs';
import { serve } from '../tests/serve.mjs';

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const out = process.env.CORVALIS_WEB_OUT ?? path.join(web, 'build');
const music = path.join(out, 'music');
const playSeconds = Number(process.env.CORVALIS_BENCH_SECONDS ?? 20);

const kb = (n) => `${(n / 1024).toFixed(0)} KiB`;
const gz = (bytes) => zlib.gzipSync(bytes, { level: 9 }).length;

// Bytes of the bundle, its wasm, and the worklet's own scripts.
function sizes() {
    const bundle = fs.readFileSync(path.join(music, 'openmpt-player.js'));
    const base64 = /data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)/.exec(bundle.toString('latin1'));
    const wasm = Buffer.from(base64[1], 'base64');
    const scripts = Buffer.concat(['processor.js', 'messages.js'].map((f) => fs.readFileSync(path.join(music, f))));
    return { bundle, wasm, scripts };
}

// Nanoseconds on the processor so far of a thread of the renderer that runs the worklet (found
// among the browser's processes by its profile folder): the worklet's ("Realtime AudioWorklet")
// by its name, or with no name the page's own main thread.
function threadNs(profileMark, namePattern = null) {
    const pids = execFileSync('pgrep', ['-f', profileMark], { encoding: 'utf8' }).trim().split('\n');
    for (const pid of pids) {
        let names;
        try {
            const tasks = fs.readdirSync(`/proc/${pid}/task`);
            names = tasks.map((tid) => [tid, fs.readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim()]);
        } catch {
            continue;  // a process that has just gone
        }
        if (!names.some(([, name]) => /AudioW/.test(name))) continue;
        const found = names.find(([tid, name]) => (namePattern ? namePattern.test(name) : tid === pid));
        if (found) return Number(fs.readFileSync(`/proc/${pid}/task/${found[0]}/schedstat`, 'utf8').split(' ')[0]);
    }
    throw new Error(`no thread ${namePattern ?? 'main'} in the worklet's renderer`);
}

const server = await serve({ '/music/': music, '/tests/': path.join(web, 'tests'), '/msx/': path.join(web, '..', 'data', 'msx') });
const browser = await launchBrowser();
const profileMark = browser.profile;
try {
    const page = await browser.context.newPage();
    await page.goto(`${server.origin}/tests/music.html`);
    await page.waitForFunction(() => window.music);

    // The start, as the page makes it: the worklet added while the context is held suspended,
    // the song handed over (its load is done when a record sent after it is answered), the seek
    // to 6 s, then the resume (the click) to the report that the new place sounds.
    const start = await page.evaluate(async () => {
        const t0 = performance.now();
        await music.start(48000, { suspended: true });
        const t1 = performance.now();
        await music.song('/msx/qsm_insomnia.xm', 'msx/qsm_insomnia.xm');
        await music.send(99, '', 10000);
        const t2 = performance.now();
        await music.send(4, 'seek 6000');
        const t3 = performance.now();
        await music.resume();
        await music.next(0, { text: 'seek 6000' });
        return { addModule: t1 - t0, load: t2 - t1, play: performance.now() - t3 };
    });

    // The worklet playing from 6 s, then idle (paused: command 3).
    const measure = async () => {
        await page.waitForTimeout(500);
        const c0 = await page.evaluate(() => music.contextTime());
        const n0 = threadNs(profileMark, /AudioW/);
        await page.waitForTimeout(playSeconds * 1000);
        const n1 = threadNs(profileMark, /AudioW/);
        const c1 = await page.evaluate(() => music.contextTime());
        return (n1 - n0) / 1e6 / (c1 - c0);
    };
    const playing = await measure();
    await page.evaluate(() => music.send(3));
    const idle = await measure();

    // Flat out, the same wasm on the page's thread, three times: the least processor time.
    await page.evaluate(async () => {
        const { default: create } = await import('/music/openmpt-player.js');
        const wasm = await create();
        const bytes = new Uint8Array(await (await fetch('/msx/qsm_insomnia.xm')).arrayBuffer());
        const data = wasm._malloc(bytes.length);
        wasm.HEAPU8.set(bytes, data);
        const name = wasm._malloc(8);
        wasm.stringToUTF8('song', name, 8);
        window.renderWholeSong = () => {
            if (!wasm._musicLoad(data, bytes.length, name)) throw new Error(wasm.UTF8ToString(wasm._musicError()));
            const quanta = Math.floor((wasm._musicDuration() * 48000) / 128);
            for (let i = 0; i < quanta; ++i) wasm._musicRender(48000, 128);
            return (quanta * 128) / 48000;
        };
    });
    let flatOut = Infinity;
    for (let run = 0; run < 3; ++run) {
        const n0 = threadNs(profileMark);
        const seconds = await page.evaluate(() => renderWholeSong());
        flatOut = Math.min(flatOut, (threadNs(profileMark) - n0) / 1e6 / seconds);
    }

    const { bundle, wasm, scripts } = sizes();
    console.log(`worklet thread, song playing from 6 s for ${playSeconds} s: ${playing.toFixed(2)} ms per second of music`);
    console.log(`worklet thread, idle (paused) for ${playSeconds} s:      ${idle.toFixed(2)} ms per second`);
    console.log(`decoding flat out, whole song in 128-frame quanta (load included): ${flatOut.toFixed(2)} ms per second of music`);
    console.log(`start: addModule and node ${start.addModule.toFixed(0)} ms, song fetched and loaded ${start.load.toFixed(0)} ms, resume to report 0 ${start.play.toFixed(0)} ms`);
    console.log(`openmpt-player.js: ${kb(bundle.length)}, gzipped ${kb(gz(bundle))}`);
    console.log(`  its wasm:        ${kb(wasm.length)}, gzipped ${kb(gz(wasm))}`);
    console.log(`processor.js + messages.js: ${kb(scripts.length)}, gzipped ${kb(gz(scripts))}`);
} finally {
    await browser.close();
    await server.close();
}
