// The web page's figures (script/bench --web): the site as script/web builds
// it, served from 127.0.0.1 and run in Debian's chromium, throttled through
// the Chrome DevTools Protocol where a figure says so; and the module engine
// in WebAssembly under node against the native one. It prints a table of
// figures beside their goals and judges nothing.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

import {build, gaps, launch, openPage, serveSite, site} from '../../tests/web/browser.mjs';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const kIntroTicks = 874;  // the whole intro, as the capture tool plays it
const kStarsMs = 15000;
const REFRESH_PERIOD_MS = 50;
const FREQUENCY = 22050;
const kTenMbit = {offline: false, latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8};

const median = values => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// One load of the page in a context of its own (nothing cached): the time of
// its first frame and the bytes that arrived before it.
async function load(browser, url, {network = null, cpu = 0, frames = 1} = {}) {
    const {context, page} = await openPage(browser);
    try {
        const cdp = await context.newCDPSession(page);
        if (network) {
            await cdp.send('Network.enable');
            await cdp.send('Network.emulateNetworkConditions', network);
        }
        if (cpu)
            await cdp.send('Emulation.setCPUThrottlingRate', {rate: cpu});
        await page.goto(url);
        await page.waitForFunction(count => window.__frames.length >= count, frames, {timeout: 120000});
        return await page.evaluate(() => {
            const first = window.__frames[0];
            const done = performance.getEntriesByType('resource').filter(entry => entry.responseEnd <= first);
            const navigation = performance.getEntriesByType('navigation')[0];
            return {first, files: done.length + 1,
                    bytes: navigation.transferSize + done.reduce((sum, entry) => sum + entry.transferSize, 0)};
        });
    } finally {
        await context.close();
    }
}

// The intro at real pace, played through and kStarsMs into the stars: every
// frame's time, and the music's progress sampled once a second.
async function realPace(browser, url, cpu) {
    const {context, page} = await openPage(browser);
    try {
        if (cpu) {
            const cdp = await context.newCDPSession(page);
            await cdp.send('Emulation.setCPUThrottlingRate', {rate: cpu});
        }
        await page.goto(url);
        await page.waitForFunction(() => window.__frames.length > 0, null, {timeout: 120000});
        const samples = [];
        const until = kIntroTicks * REFRESH_PERIOD_MS + kStarsMs;
        for (;;) {
            const now = await page.evaluate(() => ({time: performance.now(), first: window.__frames[0],
                                                    music: window.quillbright.music}));
            samples.push(now);
            if (now.time - now.first >= until)
                break;
            await page.waitForTimeout(1000);
        }
        return {frames: await page.evaluate(() => window.__frames), samples};
    } finally {
        await context.close();
    }
}

function describeGaps(frames) {
    const list = gaps(frames).map((gap, i) => ({gap, frame: i + 2})).sort((a, b) => b.gap - a.gap);
    const [longest, ...rest] = list;
    return `${longest.gap.toFixed(0)} ms at frame ${longest.frame} (next: `
           + `${rest.slice(0, 3).map(g => `${g.gap.toFixed(0)} at ${g.frame}`).join(', ')}; `
           + `median ${median(gaps(frames)).toFixed(0)} ms, ${frames.length} frames)`;
}

// The music over 45 s from 5 s after the first frame: its pace against the
// page's clock and the silence put in meanwhile.
function musicPace(samples) {
    const from = samples.find(s => s.time - s.first >= 5000);
    const to = [...samples].reverse().find(s => s.time - from.time <= 45000 + 500);
    const played = (to.music.played - from.music.played) / FREQUENCY;
    const wall = (to.time - from.time) / 1000;
    const silence = (to.music.silent - from.music.silent) / FREQUENCY * 1000;
    return `${((played / wall - 1) * 100).toFixed(2)} % over ${wall.toFixed(1)} s, `
           + `silence inside the music ${silence.toFixed(0)} ms`;
}

function gzipKB(file) {
    return zlib.gzipSync(fs.readFileSync(path.join(site, file)), {level: 9}).length / 1024;
}

// Lines "PATH: A s of audio in W s: Nx real time" by the label's file name.
function speeds(output) {
    const found = {};
    for (const line of output.split('\n')) {
        const match = /^(.*): [0-9.]+ s of audio in [0-9.]+ s: ([0-9]+)x real time$/.exec(line);
        if (match)
            found[path.basename(match[1])] = Number(match[2]);
    }
    return found;
}

function engineRatio() {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quillbright-bench-'));
    try {
        const song = path.join(work, 'song.mod');
        const stress = path.join(work, 'stress.mod');
        fs.copyFileSync(path.join(build, 'data/music/vorkel.mod'), song);
        execFileSync(path.join(build, 'bench/mod-bench'), ['--stress-out', stress, song], {stdio: 'ignore'});
        const native = speeds(execFileSync(path.join(build, 'bench/mod-bench'), [song, stress], {encoding: 'utf8'}));
        const wasm = speeds(execFileSync(process.execPath,
                                         ['--no-experimental-fetch',
                                          path.join(top, 'build-web/program/bench/mod-bench/mod-bench.js'), song, stress],
                                         {encoding: 'utf8'}));
        return Object.keys(native).map(name => `${name} ${wasm[name]}x against ${native[name]}x real time: `
                                               + `${(native[name] / wasm[name]).toFixed(1)} times slower`).join('; ');
    } finally {
        fs.rmSync(work, {recursive: true, force: true});
    }
}

const {server, url} = await serveSite();
const rows = [];
const row = (figure, goal, value) => {
    rows.push([figure, goal, value]);
    console.error(`web bench: ${figure}: ${value}`);
};
const browser = await launch();
try {
    const fresh = await load(browser, url);
    const loopback = [fresh];
    for (let i = 0; i < 4; ++i)
        loopback.push(await load(browser, url));
    row('first frame after navigation, loopback', '≤ 300 ms',
        `${median(loopback.map(l => l.first)).toFixed(0)} ms (median of 5 loads; `
        + `the first load of the browser ${fresh.first.toFixed(0)} ms)`);
    const throttled = [];
    for (let i = 0; i < 3; ++i)
        throttled.push(await load(browser, url, {network: kTenMbit}));
    row('first frame, network throttled to 10 Mbit/s with 40 ms latency', '≤ 1.5 s',
        `${(median(throttled.map(l => l.first)) / 1000).toFixed(2)} s (median of 3 loads)`);
    row('bytes transferred before the first frame', '≤ 1 MB',
        `${(fresh.bytes / 1e6).toFixed(2)} MB in ${fresh.files} files`);
    const wasm = gzipKB('quillbright.wasm'), js = gzipKB('quillbright.js');
    const own = gzipKB('page.js') + gzipKB('music-worklet.js');
    row('wasm + js, gzip', '≤ 250 KB',
        `${(wasm + js).toFixed(0)} KB (wasm ${wasm.toFixed(0)} KB, js ${js.toFixed(0)} KB; `
        + `the page's own scripts ${own.toFixed(0)} KB more)`);
    const paced = await realPace(browser, url, 0);
    row('longest gap between frames, real pace, whole intro + 15 s stars', '≤ 80 ms', describeGaps(paced.frames));
    const slow = await realPace(browser, url, 4);
    row('the same with the processor throttled 4x', '≤ 80 ms', describeGaps(slow.frames));
    row('music pace over 45 s (real pace run), silent gaps', 'within 0.5 %, none', musicPace(paced.samples));
} finally {
    await browser.close();
    server.close();
}
row('engine speed in wasm (mod-bench under node) against native', 'the ratio', engineRatio());

const widths = [0, 1].map(column => Math.max(...rows.map(r => r[column].length), column ? 4 : 6));
console.log(`${'figure'.padEnd(widths[0])}  ${'goal'.padEnd(widths[1])}  measured`);
for (const [figure, goal, value] of rows)
    console.log(`${figure.padEnd(widths[0])}  ${goal.padEnd(widths[1])}  ${value}`);
