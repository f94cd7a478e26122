// The web page's figures (script/bench --web): the site as script/web builds
// it, served from 127.0.0.1 and run in Debian's chromium and firefox-esr
// (Firefox playing into a sound server of the bench's own), throttled
// through the Chrome DevTools Protocol where a figure says so; and the
// module engine in WebAssembly under node against the native one. Timed
// figures are the median of several loads with their range. It prints a
// table of figures beside their goals and judges nothing.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

import {
    build, gaps, launch, openIn, openPage, serveSite, silenceAudio, site, startSoundServer,
} from '../../tests/web/browser.mjs';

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

const spread = values => `${median(values).toFixed(0)} ms (${Math.min(...values).toFixed(0)}-`
                         + `${Math.max(...values).toFixed(0)}, ${values.length} loads)`;

// The first frame's time and the bytes that arrived before it, in page.
function firstFrame(page) {
    return page.evaluate(() => {
        const first = window.__frames[0];
        const done = performance.getEntriesByType('resource').filter(entry => entry.responseEnd <= first);
        const navigation = performance.getEntriesByType('navigation')[0];
        return {first, files: done.length + 1,
                bytes: navigation.transferSize + done.reduce((sum, entry) => sum + entry.transferSize, 0)};
    });
}

// One load of the page in a context of its own (nothing cached): the time of
// its first frame and the bytes that arrived before it.
async function load(browser, url, {network = null, cpu = 0, frames = 1} = {}) {
    const {context, page} = await openPage(browser);
    try {
        if (network || cpu) {
            const cdp = await context.newCDPSession(page);
            if (network) {
                await cdp.send('Network.enable');
                await cdp.send('Network.emulateNetworkConditions', network);
            }
            if (cpu)
                await cdp.send('Emulation.setCPUThrottlingRate', {rate: cpu});
        }
        await page.goto(url);
        await page.waitForFunction(count => window.__frames.length >= count, frames, {timeout: 120000});
        return await firstFrame(page);
    } finally {
        await context.close();
    }
}

// A second visit with the network off: a first visit on a server of its own
// leaves the site with the service worker, the server goes, and each later
// visit's first frame counts.
async function offline(browser, visits) {
    const own = await serveSite();
    const {context, page} = await openPage(browser);
    try {
        await page.goto(own.url);
        for (const started = Date.now(); !await page.evaluate(() => navigator.serviceWorker.getRegistration()
            .then(registration => registration?.active?.state === 'activated'));) {
            if (Date.now() - started > 120000)
                throw new Error('the site was not kept within two minutes');
            await page.waitForTimeout(200);
        }
        await page.close();
        await own.close();
        const firsts = [];
        for (let i = 0; i < visits; ++i) {
            const visit = (await openIn(context)).page;
            await visit.goto(own.url);
            await visit.waitForFunction(() => window.__frames.length >= 1, null, {timeout: 60000});
            firsts.push((await firstFrame(visit)).first);
            await visit.close();
        }
        return firsts;
    } finally {
        await context.close();
        await own.close();
    }
}

// Where no sound can start (the page's audio contexts never run, emulated,
// or Firefox without a sound server): the first frame from the click on
// "Click to start", or from navigation where the page asks for no click
// (Firefox says it lets sound start). {ms, clicked}.
async function silentStart(browser, emulated) {
    const {context, page} = await openPage(browser);
    try {
        if (emulated)
            await silenceAudio(page);
        await page.goto(url);
        await page.waitForFunction(() => ['waiting', 'running'].includes(window.quillbright.state), null,
                                   {timeout: 60000});
        const clicked = await page.evaluate(() => window.quillbright.state === 'waiting');
        if (clicked) {
            await page.evaluate(() => document.getElementById('start').addEventListener('click', () => {
                window.__clicked = performance.now();
            }, {capture: true, once: true}));
            await page.locator('#start').click();
        }
        await page.waitForFunction(() => window.__frames.length >= 1, null, {timeout: 60000});
        return {ms: (await firstFrame(page)).first - (await page.evaluate(() => window.__clicked ?? 0)), clicked};
    } finally {
        await context.close();
    }
}

// The intro at real pace, played through and kStarsMs into the stars: every
// frame's time once the sound runs, and the music's progress sampled once a
// second.
async function realPace(browser, url, cpu) {
    const {context, page} = await openPage(browser);
    try {
        if (cpu) {
            const cdp = await context.newCDPSession(page);
            await cdp.send('Emulation.setCPUThrottlingRate', {rate: cpu});
        }
        await page.goto(url);
        // The ticks after the first picture wait for the sound (Firefox's
        // takes up to two seconds to start): the gaps count from there.
        await page.waitForFunction(() => window.__frames.length > 0 && window.quillbright.sound === 'on', null,
                                   {timeout: 120000});
        const sounding = await page.evaluate(() => window.__frames.length);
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
        return {frames: (await page.evaluate(() => window.__frames)).slice(sounding), samples};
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

const {url, close} = await serveSite();
const rows = [];
const row = (figure, goal, value) => {
    rows.push([figure, goal, value]);
    console.error(`web bench: ${figure}: ${value}`);
};
const soundServer = await startSoundServer();
const browsers = {};
try {
    for (const engine of ['chromium', 'firefox'])
        browsers[engine] = await launch(engine, {soundServer});
    for (const [engine, browser] of Object.entries(browsers)) {
        const fresh = await load(browser, url);
        const loopback = [];
        for (let i = 0; i < 5; ++i)
            loopback.push((await load(browser, url)).first);
        row(`first frame after navigation, loopback, ${engine}`, '≤ 200 ms',
            `${spread(loopback)}; the browser's first load ${fresh.first.toFixed(0)} ms`);
        if (engine === 'chromium') {
            const throttled = [];
            for (let i = 0; i < 3; ++i)
                throttled.push((await load(browser, url, {network: kTenMbit})).first);
            row('first frame, network throttled to 10 Mbit/s with 40 ms latency, chromium', '≤ 1 s',
                spread(throttled));
            row('bytes transferred before the first frame', '≤ 1 MB',
                `${(fresh.bytes / 1e6).toFixed(2)} MB in ${fresh.files} files`);
        }
        row(`first frame of a second visit with the network off, ${engine}`, '≤ 200 ms',
            spread(await offline(browser, 5)));
        const silent = [];
        for (let i = 0; i < 3; ++i)
            silent.push(await silentStart(browser, true));
        const from = silent.every(start => start.clicked) ? 'the click' : 'navigation (no click asked)';
        row(`first frame after ${from} when no sound can start (emulated), ${engine}`, '≤ 1 s',
            spread(silent.map(start => start.ms)));
    }
    const noSound = await launch('firefox');
    try {
        const silent = [];
        for (let i = 0; i < 3; ++i)
            silent.push((await silentStart(noSound, false)).ms);
        row('first frame after navigation without a sound server (no click asked), firefox', '≤ 1 s', spread(silent));
    } finally {
        await noSound.close();
    }
    const wasm = gzipKB('quillbright.wasm'), js = gzipKB('quillbright.js');
    const own = gzipKB('page.js') + gzipKB('music-worklet.js') + gzipKB('sw.js');
    row('wasm + js, gzip', '≤ 250 KB',
        `${(wasm + js).toFixed(0)} KB (wasm ${wasm.toFixed(0)} KB, js ${js.toFixed(0)} KB; `
        + `the page's own scripts ${own.toFixed(0)} KB more)`);
    const paced = await realPace(browsers.chromium, url, 0);
    row('longest gap between frames, real pace, whole intro + 15 s stars, chromium', '≤ 70 ms',
        describeGaps(paced.frames));
    const slow = await realPace(browsers.chromium, url, 4);
    row('the same with the processor throttled 4x, chromium', '≤ 70 ms', describeGaps(slow.frames));
    const fox = await realPace(browsers.firefox, url, 0);
    row('the same in firefox', '≤ 70 ms', describeGaps(fox.frames));
    row('music pace over 45 s (real pace run, chromium), silent gaps', 'within 0.5 %, none', musicPace(paced.samples));
    row('the same in firefox', 'within 0.5 %, none', musicPace(fox.samples));
} finally {
    for (const browser of Object.values(browsers))
        await browser.close();
    await close();
    await soundServer.stop();
}
row('engine speed in wasm (mod-bench under node) against native', 'the ratio', engineRatio());

const widths = [0, 1].map(column => Math.max(...rows.map(r => r[column].length), column ? 4 : 6));
console.log(`${'figure'.padEnd(widths[0])}  ${'goal'.padEnd(widths[1])}  measured`);
for (const [figure, goal, value] of rows)
    console.log(`${figure.padEnd(widths[0])}  ${goal.padEnd(widths[1])}  ${value}`);
