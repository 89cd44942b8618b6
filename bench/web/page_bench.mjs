// The web page's figures: the site's size on the wire with gzip, the load from the page's request
// to its first frame (the title) on localhost, the music's start from a click to its first
// sound, and frames per second in each phase of the show
// in headless Chromium (WebGL 2 on SwiftShader), frames not held to the display's rate: ms per
// frame (frames per second).
//
// Usage, once the site is built (./web.sh --build):
//   node bench/web/page_bench.mjs [loads] [frames per phase]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { launch, serveSite, siteFolder, gestureRequired } from '../../web/tests/page/browser.js';

const loads = Number(process.argv[2] || 7);
const framesPerPhase = Number(process.argv[3] || 100);

// The phases as the desktop's frame benchmark (bench/gl) names and starts them, in centiseconds.
const phases = [
  ['title', 100], ['wheel texts', 1000], ['stars and wheel', 2000], ['fireworks', 3500], ['sine scroller', 6000],
  ['greetings', 10500], ['credits', 13100], ['stroke logo', 17500], ['flashes', 19950], ['closing scroller', 21400],
];

function filesBelow(folder) {
  return fs.readdirSync(folder, { withFileTypes: true })
    .flatMap((e) => (e.isDirectory() ? filesBelow(path.join(folder, e.name)) : [path.join(folder, e.name)]));
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kB = (bytes) => (bytes / 1000).toFixed(1);

// 1. Size: every file of the site, as it is and gzipped at level 9 (what a server compresses).
console.log('| file | bytes | gzip -9 |\n|---|---|---|');
let raw = 0, gzipped = 0;
for (const file of filesBelow(siteFolder).sort()) {
  const bytes = fs.readFileSync(file), packed = zlib.gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  gzipped += packed;
  console.log(`| ${path.relative(siteFolder, file)} | ${bytes.length} | ${packed} |`);
}
console.log(`| the whole site | ${kB(raw)} kB | ${kB(gzipped)} kB |\n`);

const site = await serveSite();
try {
  // 2. Load: a new browser and profile each time (nothing cached), from the request to the
  // first frame the program drew (the page's corvalis-first-frame mark).
  const times = [];
  for (let i = 0; i < loads; i++) {
    const browser = await launch();
    try {
      await browser.page.goto(`${site.url}index.html`);
      const at = await browser.page.waitForFunction(() => {
        const mark = performance.getEntriesByName('corvalis-first-frame')[0];
        return mark && mark.startTime;
      }, null, { timeout: 60000 });
      times.push(await at.jsonValue());
    } finally {
      await browser.close();
    }
  }
  console.log(`load to the first frame, ${loads} loads: median ${median(times).toFixed(0)} ms ` +
              `(${Math.min(...times).toFixed(0)} to ${Math.max(...times).toFixed(0)})\n`);

  // 3. The music's start: a new browser each time, the page left to make its player and load the
  // song (as a reader would look at the title first), then a click; from the click to the
  // moment the song's first sample is heard (its report 0, placed on the audio clock).
  const starts = [];
  for (let i = 0; i < loads; i++) {
    const browser = await launch();
    try {
      await browser.page.addInitScript(gestureRequired);
      await browser.page.goto(`${site.url}index.html`);
      await browser.page.waitForFunction(() => !document.getElementById('music').hidden, null,
                                         { timeout: 60000, polling: 50 });
      await new Promise((resolve) => setTimeout(resolve, 2000));
      await browser.page.mouse.click(320, 240);
      await browser.page.waitForFunction(() => document.body.dataset.music === 'playing', null,
                                         { timeout: 60000, polling: 10 });
      starts.push(await browser.page.evaluate(() => window.corvalisMusic.songHeardAt - window.corvalisMusic.gestureAt));
    } finally {
      await browser.close();
    }
  }
  console.log(`the click to the song's first sound, ${loads} loads: median ${median(starts).toFixed(0)} ms ` +
              `(${Math.min(...starts).toFixed(0)} to ${Math.max(...starts).toFixed(0)})\n`);

  // 4. Frames: each phase from its start on the benchmark hook's clock, a new step drawn every
  // frame; and the same moment held by the test hook, where a frame only presents the frame
  // drawn before (the copy into the canvas and the page's composition).
  const browser = await launch({ flags: ['--disable-gpu-vsync', '--disable-frame-rate-limit'] });
  const msPerFrame = (count) => browser.page.evaluate(async (n) => {
    const program = window.corvalis, wait = () => new Promise((resolve) => setTimeout(resolve, 2));
    const warm = program._corvalisFramesShown() + 10;
    while (program._corvalisFramesShown() < warm) await wait();
    const first = program._corvalisFramesShown(), since = performance.now();
    while (program._corvalisFramesShown() < first + n) await wait();
    return (performance.now() - since) / (program._corvalisFramesShown() - first);
  }, count);
  try {
    console.log('| phase | presented, nothing new drawn | a new step drawn every frame |\n|---|---|---|');
    for (const [name, start] of phases) {
      const row = [];
      for (const hook of ['at', 'bench']) {
        await browser.page.goto(`${site.url}index.html?${hook}=${start}`);
        await browser.page.waitForFunction(() => document.body.dataset.frame === 'ready', null, { timeout: 60000 });
        const ms = await msPerFrame(framesPerPhase);
        row.push(`${ms.toFixed(2)} (${(1000 / ms).toFixed(0)})`);
      }
      console.log(`| ${name} | ${row.join(' | ')} |`);
    }
  } finally {
    await browser.close();
  }
} finally {
  await site.close();
}
