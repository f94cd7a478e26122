// The browser suite of the intro's web page (script/test --web): the site
// built by script/web, served from 127.0.0.1, in Debian's chromium.
//
// - every tick of the whole intro, stepped in the page on a controlled
//   clock, shows the capture tool's frame, byte for byte, whatever keys and
//   clicks reach the canvas;
// - only the first screen's files are fetched before the first frame, the
//   rest after it in the order the screens read them;
// - a switch whose files have not arrived holds the picture while the music
//   goes on, and once they are there goes on with the capture tool's frames;
//   with animation frames too far apart to fall between ticks the files are
//   still decoded in time;
// - at real pace the whole song reaches the audio worklet sample for sample
//   as modrender renders it, the frames keep coming and the console stays
//   clean;
// - the worklet plays the buffers it is given in order, each sample v as
//   v / 128, and silence while it waits;
// - a missing data file, one of the first screen's or one streamed later,
//   ends the program with the lines the native program writes for it, shown
//   over the picture;
// - the page: caption, scaling by whole factors with crisp pixels, the
//   fullscreen button, the loading indicator, the click-to-start overlay
//   where sound needs a gesture, the licences page and SDL's sources;
// - under a throttled network and a throttled processor (Chrome DevTools
//   Protocol) the page still starts and plays; its first frame and longest
//   gap are printed, not judged (script/bench --web gives the figures).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';
import vm from 'node:vm';

import {
    canvasHash, capturedErrors, capturedFrameHashes, gaps, launch, openPage, progress, renderedSong, serveSite, site,
} from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const kWindowWidth = 704;
const kWindowHeight = 480;
const FREQUENCY = 22050;

let browser;
let served;

before(async () => {
    browser = await launch();
    served = await serveSite();
});

after(async () => {
    await browser?.close();
    served?.server.close();
});

// Until the page's state is one of those wanted.
function untilState(page, ...states) {
    return page.waitForFunction(wanted => wanted.includes(window.quillbright?.state), states, {timeout: 60000});
}

// The page at url on a clock of its own, which stands still until the test
// moves it.
async function openOnClock(url) {
    const opened = await openPage(browser);
    try {
        await opened.page.clock.install({time: 0});
        await opened.page.clock.pauseAt(1000);
        await opened.page.goto(url);
        return opened;
    } catch (error) {
        await opened.context.close();
        throw error;
    }
}

// The console lines a clean run must not have.
function complaints(lines) {
    return lines.filter(line => ['error', 'warning', 'pageerror'].includes(line.type));
}

// The capture tool's frames, made once for the tests that compare with them.
let captured = null;
function capturedFrames() {
    captured ??= capturedFrameHashes();
    assert.ok(captured.length > 800, `the capture tool wrote ${captured.length} frames`);
    return captured;
}

// Moves the page's clock (openOnClock) until it shows the frame of the
// next tick, and that one only: animation frames come every 16 ms of the
// page's clock, a tick is due every 50 ms from the first. Once a tick has
// been shown, 34 ms and then steps of 16 reach the frame of the next one and
// never the one after.
async function nextTick(page) {
    const wanted = (await progress(page)).frames + 1;
    for (let step = wanted === 1 ? 16 : 34; (await progress(page)).frames < wanted; step = 16)
        await page.clock.runFor(step);
    assert.equal((await progress(page)).frames, wanted, 'one frame a tick');
}

test('every tick of the whole intro shows the capture tool\'s frame', async () => {
    const expected = capturedFrames();
    const {context, page} = await openOnClock(served.url);
    try {
        await untilState(page, 'running');
        await nextTick(page);
        await page.waitForFunction(() => window.quillbright.filesArrived === window.quillbright.filesTotal);
        const box = await page.locator('#screen').boundingBox();
        const shown = [];
        for (let tick = 1; tick <= expected.length; ++tick) {
            if (tick > 1)
                await nextTick(page);
            shown.push(await canvasHash(page));
            if (tick % 97 === 0) {
                // Keys and clicks on the canvas change nothing.
                await page.mouse.click(box.x + box.width / 2, box.y + box.height / 3);
                await page.keyboard.press('Space');
                await page.keyboard.press('Escape');
                await page.keyboard.press('ArrowLeft');
            }
        }
        const wrong = shown.map((hash, i) => hash === expected[i] ? 0 : i + 1).filter(tick => tick !== 0);
        assert.deepEqual(wrong, [], `ticks whose frame differs from the capture tool's (of ${expected.length})`);
    } finally {
        await context.close();
    }
});

test('only the first screen\'s files come before the first frame, the rest in the order they are read', async t => {
    const {context, page} = await openPage(browser);
    try {
        await page.goto(served.url);
        await page.waitForFunction(() => window.quillbright.frames > 0
                                         && window.quillbright.filesArrived === window.quillbright.filesTotal,
                                   null, {timeout: 60000});
        const {first, requests} = await page.evaluate(() => ({
            first: window.__frames[0],
            requests: performance.getEntriesByType('resource').map(entry => ({
                file: new URL(entry.name).pathname.replace(/^\/+/, ''), start: entry.startTime,
                bytes: entry.encodedBodySize})),
        }));
        const data = requests.filter(request => request.file.startsWith('data/'));
        const before = requests.filter(request => request.start < first);
        t.diagnostic(`before the first frame: ${before.length} files, `
                     + `${before.reduce((sum, request) => sum + request.bytes, 0)} bytes`);
        assert.deepEqual(data.filter(request => request.start < first).map(request => request.file).sort(),
                         ['data/images/fonts.png', 'data/manifest.json', 'data/music/vorkel.mod']);
        // The rest as the screens read them: the get-ready items, the stars'
        // sequences, their title, then what nothing reads.
        const kOrder = ['shoe/', 'vorkel/', 'hands/', 'cap/', 'stars/transition/', 'stars/permanent/', 'title.png'];
        const later = data.filter(request => request.start >= first).map(request => request.file);
        const place = file => {
            const found = kOrder.findIndex(part => file.startsWith(`data/images/intro/${part}`));
            return found < 0 ? kOrder.length : found;
        };
        const places = later.map(place);
        assert.deepEqual(places, [...places].sort((a, b) => a - b), later.join(' '));
        assert.equal(new Set(later).size, later.length, 'each file fetched once');
    } finally {
        await context.close();
    }
});

// The frames shown, when a switch waited: the captured frames with one
// picture held for some ticks at one place. The place and the ticks held,
// or null when the frames are not so.
function heldSwitch(shown, expected) {
    let differs = 0;
    while (differs < shown.length && shown[differs] === expected[differs])
        ++differs;
    const held = shown[differs];
    let from = differs;
    while (from > 0 && shown[from - 1] === held)
        --from;
    let to = differs;
    while (to < shown.length && shown[to] === held)
        ++to;
    for (let at = from; at <= differs; ++at)
        for (let ticks = to - at; ticks > 0; --ticks) {
            const after = shown.slice(at + ticks, at + ticks + expected.length - at);
            if (after.every((hash, i) => hash === expected[at + i]))
                return {at, ticks, after: after.length};
        }
    return null;
}

test('a switch whose files come late holds the picture, the music goes on, then the frames go on', async t => {
    const expected = capturedFrames();
    const late = await serveSite({held: ['data/images/intro/stars/']});
    const {context, page} = await openOnClock(late.url);
    try {
        await untilState(page, 'running');
        const shown = [];
        // The whole intro's ticks with the stars held back: the switch to
        // them comes, and waits.
        while (shown.length < expected.length) {
            await nextTick(page);
            shown.push(await canvasHash(page));
        }
        const waiting = heldSwitch(shown, expected);
        assert.ok(waiting !== null && waiting.after === 0,
                  `the frames up to the switch, then one picture (${JSON.stringify(waiting)})`);
        const played = (await progress(page)).music.played;
        await page.waitForTimeout(1000);
        const playedHeld = (await progress(page)).music.played - played;
        assert.ok(playedHeld >= FREQUENCY / 2, `${playedHeld} samples played in a second of the wait`);

        late.release();
        await page.waitForFunction(() => window.quillbright.filesArrived === window.quillbright.filesTotal);
        // Until the switch is made, then every tick the capture tool has after it.
        const held = shown.at(-1);
        do {
            await nextTick(page);
            shown.push(await canvasHash(page));
        } while (shown.at(-1) === held);
        for (let left = expected.length - waiting.at; left > 0; --left) {
            await nextTick(page);
            shown.push(await canvasHash(page));
        }
        const resumed = heldSwitch(shown, expected);
        assert.ok(resumed !== null && resumed.at + resumed.after >= expected.length,
                  `the captured frames after the held ones (${JSON.stringify(resumed)})`);
        t.diagnostic(`the picture of tick ${resumed.at + 1} held for ${resumed.ticks} more ticks`);
    } finally {
        late.release();
        await context.close();
        late.server.close();
    }
});

test('with animation frames 33 ms apart the files are still decoded ahead', async () => {
    const expected = capturedFrames();
    const opened = await openPage(browser);
    const {context, page} = opened;
    try {
        await page.clock.install({time: 0});
        await page.clock.pauseAt(1000);
        // A display at 30 Hz: every other animation frame of the clock's 60.
        await page.addInitScript(() => {
            const request = window.requestAnimationFrame.bind(window);
            window.requestAnimationFrame = callback => request(() => request(callback));
        });
        await page.goto(served.url);
        await untilState(page, 'running');
        await nextTick(page);
        await page.waitForFunction(() => window.quillbright.filesArrived === window.quillbright.filesTotal);
        // Up to the capture's last tick (frames come less often than ticks,
        // so each shows one): no frame between two ticks is far from the
        // next one, yet the switch to the stars must not wait.
        await page.clock.runFor((expected.length - 4) * 50);
        while ((await progress(page)).frames < expected.length)
            await page.clock.runFor(16);
        assert.equal((await progress(page)).frames, expected.length);
        const shown = await canvasHash(page);
        assert.equal(shown, expected.at(-1), `the last tick captured shows the frame of tick ${expected.indexOf(shown) + 1}`);
    } finally {
        await context.close();
    }
});

test('at real pace the whole song reaches the worklet as modrender renders it, on a clean console', async t => {
    const song = renderedSong();
    const {context, page, console} = await openPage(browser, {recordMusic: true});
    try {
        await page.goto(served.url);
        await untilState(page, 'running');
        await page.waitForFunction(
            length => window.__music.reduce((sum, buffer) => sum + buffer.length, 0) >= length, song.length,
            {timeout: 2 * 60000, polling: 1000});
        // The page's figures first: taking the samples out holds its thread.
        const state = await progress(page);
        const frames = await page.evaluate(() => window.__frames);
        t.diagnostic(`${frames.length} frames in ${(song.length / FREQUENCY).toFixed(1)} s of music, longest gap `
                     + `${Math.max(...gaps(frames)).toFixed(1)} ms, ${state.music.silent} samples of silence put in`);
        assert.equal(state.state, 'running');
        assert.ok(frames.length > 0, 'frames shown');
        const posted = Int8Array.from(await page.evaluate(() => window.__music.flatMap(buffer => Array.from(buffer))));
        let first = -1;
        for (let i = 0; i < song.length && first < 0; ++i)
            if (posted[i] !== song[i])
                first = i;
        assert.equal(first, -1, `the first sample that differs (of ${song.length})`);
        assert.deepEqual(complaints(console), []);
    } finally {
        await context.close();
    }
});

test('the worklet plays its buffers in order, v as v / 128, and silence while it waits', () => {
    let Processor = null;
    const posted = [];
    class AudioWorkletProcessor {
        constructor() {
            this.port = {postMessage: message => posted.push(message), onmessage: null};
        }
    }
    vm.runInNewContext(fs.readFileSync(path.join(site, 'music-worklet.js'), 'utf8'), {
        AudioWorkletProcessor,
        registerProcessor: (name, processor) => {
            assert.equal(name, 'quillbright-music');
            Processor = processor;
        },
    });
    const processor = new Processor();
    const play = () => {
        const out = new Float32Array(128);
        assert.equal(processor.process([], [[out]]), true);
        return Array.from(out);
    };
    assert.deepEqual(play(), new Array(128).fill(0), 'silence before the music');
    // Every sample value, in buffers that do not end where blocks end.
    const values = Array.from({length: 600}, (_, i) => ((i * 7) % 256) - 128);
    for (const [from, to] of [[0, 100], [100, 101], [101, 450], [450, 600]])
        processor.port.onmessage({data: Int8Array.from(values.slice(from, to))});
    const out = [...play(), ...play(), ...play(), ...play(), ...play()];
    assert.deepEqual(out.slice(0, 600), values.map(v => v / 128));
    assert.deepEqual(out.slice(600), new Array(40).fill(0), 'silence once the buffers run out');
    // The messages come from the worklet's realm: compared as plain data.
    const statuses = () => JSON.parse(JSON.stringify(posted));
    assert.deepEqual(statuses(), [{played: 100, silent: 0}, {played: 101, silent: 0}, {played: 450, silent: 0},
                                  {played: 600, silent: 0}]);
    play();
    processor.port.onmessage({data: Int8Array.from([5])});
    play();
    assert.deepEqual(statuses().at(-1), {played: 601, silent: 40 + 128},
                     'the silence while it waited, counted once the music had begun');
});

// Serves the site without one data file and runs the page on its clock
// until the program ends.
async function withoutFile(missing) {
    const lacking = await serveSite({missing: [`data/${missing}`]});
    const {context, page} = await openOnClock(lacking.url);
    try {
        await untilState(page, 'running', 'ended');
        await page.clock.runFor(100);
        await page.waitForFunction(() => window.quillbright.state === 'ended'
                                         || window.quillbright.filesArrived === window.quillbright.filesTotal);
        for (let i = 0; i < 20 && (await progress(page)).state === 'running'; ++i)
            await page.clock.runFor(5000);
        await untilState(page, 'ended');
        return {
            lines: (await page.locator('#messages').textContent()).split('\n'),
            shown: await page.locator('#messages').isVisible(),
        };
    } finally {
        await context.close();
        lacking.server.close();
    }
}

// The stars' title comes in the stream and is read at the switch to the stars.
const kMissing = [
    {name: 'a file of the first screen', file: 'images/fonts.png', ticks: 1},
    {name: 'a file streamed later', file: 'images/intro/title.png', ticks: 800},
];

for (const missing of kMissing) {
    test(`without ${missing.name} the page shows the native program's error`, async () => {
        const expected = capturedErrors(missing.file, missing.ticks);
        assert.ok(expected.some(line => line.startsWith('** Error: ')), expected.join('\n'));
        const ended = await withoutFile(missing.file);
        assert.equal(ended.shown, true, 'the lines over the picture');
        assert.deepEqual(ended.lines, expected);
    });
}

test('ticks missed for a minute are not replayed', async () => {
    const {context, page} = await openOnClock(served.url);
    try {
        await untilState(page, 'running');
        await page.clock.runFor(500);
        const before = (await progress(page)).frames;
        assert.ok(before >= 5, `${before} frames in half a second`);
        // As a hidden tab: no animation frame for a minute, then one.
        await page.clock.fastForward(60000);
        await page.clock.runFor(16);
        const resumed = (await progress(page)).frames;
        assert.ok(resumed - before <= 2, `${resumed - before} frames at once after the minute`);
        await page.clock.runFor(500);
        assert.equal((await progress(page)).frames - resumed, 10, 'then a tick every 50 ms again');
    } finally {
        await context.close();
    }
});

test('the page: caption, whole factors, crisp pixels, fullscreen, loading, licences', async t => {
    const {context, page, console} = await openPage(browser);
    try {
        // Slow enough that the rest of the data is still arriving at the first frame.
        const cdp = await context.newCDPSession(page);
        await cdp.send('Network.enable');
        await cdp.send('Network.emulateNetworkConditions',
                       {offline: false, latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8});
        await page.goto(served.url);
        assert.equal(await page.title(), 'Quillbright Remake by KROMB');
        assert.equal(await page.locator('h1').textContent(), 'Quillbright Remake by KROMB');
        await page.waitForFunction(() => window.quillbright.frames > 0, null, {timeout: 60000});
        assert.match(await page.locator('#status').textContent(), /^Loading files: \d+ of \d+$/);
        await page.waitForFunction(() => window.quillbright.filesArrived === window.quillbright.filesTotal, null,
                                   {timeout: 120000});
        assert.equal(await page.locator('#status').textContent(), '');
        await cdp.send('Network.emulateNetworkConditions',
                       {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});

        assert.equal(await page.locator('#screen').evaluate(canvas => getComputedStyle(canvas).imageRendering),
                     'pixelated');
        const kSizes = [
            {viewport: {width: 1500, height: 1100}, ratio: 1, factor: 2},
            {viewport: {width: 2200, height: 1600}, ratio: 1, factor: 3},
            {viewport: {width: 1500, height: 700}, ratio: 1, factor: 1},
            {viewport: {width: 600, height: 400}, ratio: 1, factor: 1},
            {viewport: {width: 1500, height: 1100}, ratio: 2, factor: 4},
        ];
        for (const size of kSizes) {
            await cdp.send('Emulation.setDeviceMetricsOverride',
                           {...size.viewport, deviceScaleFactor: size.ratio, mobile: false});
            const wanted = [`${kWindowWidth * size.factor / size.ratio}px`, `${kWindowHeight * size.factor / size.ratio}px`];
            // The page refits on the window's resize event, which may come
            // after the override has returned.
            await page.waitForFunction(([width, height]) => {
                const style = document.getElementById('screen').style;
                return style.width === width && style.height === height;
            }, wanted, {timeout: 5000}).catch(() => {});
            const shown = await page.locator('#screen').evaluate(canvas => [canvas.style.width, canvas.style.height]);
            assert.deepEqual(shown, wanted, JSON.stringify(size));
        }
        await cdp.send('Emulation.clearDeviceMetricsOverride');

        await page.locator('#fullscreen').click();
        await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
        assert.equal(await page.locator('#stage #fullscreen').count(), 0, 'the button is outside the picture');
        await page.locator('#fullscreen').evaluate(() => document.exitFullscreen());

        await page.goto(`${served.url}licences.html`);
        const text = await page.locator('main').textContent();
        for (const name of ['Quillbright', 'SDL 1.2', 'Lesser General Public License', 'zlib', 'libdeflate',
                            'Emscripten'])
            assert.ok(text.includes(name), name);
        const links = await page.locator('main a').evaluateAll(anchors => anchors.map(a => a.getAttribute('href')));
        assert.ok(links.some(link => /^sources\/libsdl1\.2_.*\.orig\.tar\.gz$/.test(link)), links.join(' '));
        // The program's licence file comes with the source tree's LICENSE.
        const licence = fs.existsSync(path.join(here, '../../LICENSE'));
        for (const link of links.filter(link => licence || link !== 'licences/quillbright-LICENSE.txt')) {
            const response = await page.request.get(new URL(link, page.url()).href);
            assert.equal(response.status(), 200, link);
        }
        if (!licence)
            t.diagnostic('the source tree has no LICENSE yet: its link is not checked');
        assert.deepEqual(complaints(console), []);
    } finally {
        await context.close();
    }
});

test('where sound needs a gesture, a click starts picture and music together', async () => {
    const {context, page} = await openPage(browser);
    try {
        // Chromium under automation lets every page start sound; this page's
        // audio contexts are held back as a browser holds them back until
        // the user acts.
        await page.addInitScript(() => {
            const Context = window.AudioContext;
            window.AudioContext = class extends Context {
                constructor(options) {
                    super(options);
                    this.held = true;
                    super.suspend();
                }
                get state() {
                    return this.held ? 'suspended' : super.state;
                }
                resume() {
                    if (!navigator.userActivation.isActive)
                        return new Promise(() => {});
                    this.held = false;
                    return super.resume();
                }
            };
        });
        await page.goto(served.url);
        await untilState(page, 'waiting');
        assert.equal(await page.locator('#overlay').isVisible(), true);
        await page.waitForTimeout(500);
        assert.equal((await progress(page)).frames, 0, 'no picture before the click');
        await page.locator('#start').click();
        await page.waitForFunction(() => window.quillbright.frames > 0 && window.quillbright.music.played > 0);
        assert.equal(await page.locator('#overlay').isVisible(), false);
    } finally {
        await context.close();
    }
});

test('with the network and the processor throttled the page starts and plays', async t => {
    const kThrottles = [
        {name: 'network 10 Mbit/s, 40 ms', network: {latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8}},
        {name: 'processor 4x slower', cpu: 4},
    ];
    for (const throttle of kThrottles) {
        const {context, page, console} = await openPage(browser);
        try {
            const cdp = await context.newCDPSession(page);
            if (throttle.network) {
                await cdp.send('Network.enable');
                await cdp.send('Network.emulateNetworkConditions', {offline: false, ...throttle.network});
            }
            if (throttle.cpu)
                await cdp.send('Emulation.setCPUThrottlingRate', {rate: throttle.cpu});
            await page.goto(served.url);
            await page.waitForFunction(() => window.__frames.length >= 100, null, {timeout: 60000});
            const frames = await page.evaluate(() => window.__frames);
            t.diagnostic(`${throttle.name}: first frame ${frames[0].toFixed(0)} ms, longest gap of the first 100 `
                         + `${Math.max(...gaps(frames)).toFixed(0)} ms`);
            assert.equal((await progress(page)).state, 'running', throttle.name);
            assert.deepEqual(complaints(console), [], throttle.name);
        } finally {
            await context.close();
        }
    }
});
