// The browser suite of the intro's web page (script/test --web), run in
// each engine by a file of its own (chromium.test.mjs, firefox.test.mjs):
// the site built by script/web, served from 127.0.0.1 under a sub-path.
//
// - every tick of the whole intro, stepped in the page on a controlled
//   clock, shows the capture tool's frame, byte for byte, whatever keys and
//   clicks reach the page; also on a second visit with the network off;
// - only the first screen's files are fetched before the first picture, the
//   rest after it in the order the screens read them;
// - a switch whose files have not arrived holds the picture while the music
//   goes on, and once they are there goes on with the capture tool's frames;
//   with animation frames too far apart to fall between ticks the files are
//   still decoded in time;
// - at real pace the whole song reaches the audio worklet sample for sample
//   as modrender renders it, on a clean console, on a first visit and on a
//   second one with the network off;
// - files the server fails once (an error, a cut connection, no answer) are
//   fetched again and the intro plays exactly; a file it lacks or keeps
//   failing ends the program with the lines the native program writes for
//   an unreadable file, and the page adds the server's answer;
// - no sound: the picture starts at once and the page says so; where sound
//   needs a gesture a click (a tap) starts picture and music together; a
//   hidden page holds both and they go on together; mute and volume work by
//   keyboard, in full screen too, and are kept for the next visit;
// - every pixel of the picture covers a whole block of device pixels at
//   each device scale, on desktops and phones, upright and sideways;
// - the page: caption, full screen with its controls, the loading
//   indicator, the licences page and SDL's sources; installable; a new
//   build replaces the old one whole;
// - under a throttled network and processor (Chromium's DevTools protocol)
//   the page still starts and plays; its first picture and longest gap are
//   printed, not judged (script/bench --web gives the figures).
//
// QB_SCREENSHOTS=DIR saves screenshots of the page on phones and in full
// screen into DIR.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {writeServiceWorker} from '../../web/service-worker.mjs';
import {serve} from '../../web/serve.mjs';
import {
    BASE, canvasHash, capturedErrors, capturedFrameHashes, decodePng, gaps, launch, openIn, openPage, progress,
    renderedSong, serveSite, silenceAudio, site, startSoundServer,
} from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const kWindowWidth = 704;
const kWindowHeight = 480;
const FREQUENCY = 22050;
const screenshots = process.env.QB_SCREENSHOTS;

// The capture tool's frames, made once for the tests that compare with them.
let captured = null;
function capturedFrames() {
    captured ??= capturedFrameHashes();
    assert.ok(captured.length > 800, `the capture tool wrote ${captured.length} frames`);
    return captured;
}

// The console lines a clean run must not have.
function complaints(lines) {
    return lines.filter(line => ['error', 'warning', 'pageerror'].includes(line.type));
}

// Until the page's state is one of those wanted.
function untilState(page, ...states) {
    return page.waitForFunction(wanted => wanted.includes(window.quillbright?.state), states, {timeout: 60000});
}

// Until the page's sound has started (or is given up): the ticks after the
// first picture wait for it.
function untilSounding(page) {
    return page.waitForFunction(() => window.quillbright.sound !== 'starting', null, {timeout: 60000});
}

// Moves the page's clock (openOnClock) until it shows the frame of the
// next tick, and that one only: animation frames come every 16 ms of the
// page's clock, a tick is due every 50 ms from the first. Once a tick has
// been shown, 34 ms and then steps of 16 reach the frame of the next one and
// never the one after.
async function nextTick(page) {
    const wanted = (await progress(page)).frames + 1;
    for (let step = wanted === 1 ? 16 : 34, steps = 0; (await progress(page)).frames < wanted; step = 16, ++steps) {
        // Ten seconds of the page's clock without a picture: it has ended,
        // or holds for something that does not come.
        assert.ok(steps < 600, `no frame for ten seconds of the page's clock (${JSON.stringify(await progress(page))})`);
        await page.clock.runFor(step);
    }
    assert.equal((await progress(page)).frames, wanted, 'one frame a tick');
}

// Steps every tick of the whole intro and compares each with the capture
// tool's; keys and clicks on the page change nothing.
// With streamed, every file has arrived before the second tick; without,
// the files arrive while the ticks go on.
async function everyTick(page, {streamed = true} = {}) {
    const expected = capturedFrames();
    await untilState(page, 'running');
    // Where the page's clock had to go on for it to start, it may have
    // shown some ticks already.
    const before = (await progress(page)).frames;
    await nextTick(page);
    await untilSounding(page);
    if (streamed)
        await page.waitForFunction(() => window.quillbright.filesArrived === window.quillbright.filesTotal);
    const box = await page.locator('#screen').boundingBox();
    const shown = new Array(before).fill(null);
    for (let tick = before + 1; tick <= expected.length; ++tick) {
        if (tick > before + 1)
            await nextTick(page);
        shown.push(await canvasHash(page));
        if (tick % 97 === 0) {
            await page.mouse.click(box.x + box.width / 2, box.y + box.height / 3);
            await page.keyboard.press('Space');
            await page.keyboard.press('Escape');
            await page.keyboard.press('ArrowLeft');
        }
    }
    const wrong = shown.map((hash, i) => hash === null || hash === expected[i] ? 0 : i + 1).filter(tick => tick !== 0);
    assert.deepEqual(wrong, [], `ticks whose frame differs from the capture tool's (of ${expected.length})`);
}

// Until check, which the page runs and which may wait on promises, is true;
// a minute at most.
async function until(page, check, what) {
    for (const started = Date.now(); !await page.evaluate(check);) {
        if (Date.now() - started > 60000)
            throw new Error(`waited a minute for ${what}`);
        await new Promise(resolve => setTimeout(resolve, 200));
    }
}

// Until the page's service worker has the whole site.
function untilKept(page) {
    return until(page, () => navigator.serviceWorker.getRegistration()
        .then(registration => registration?.active?.state === 'activated'), 'the site to be kept');
}

export function suite(engine) {
    const chromium = engine === 'chromium';
    let soundServer = null;
    let browser;
    let served;

    before(async () => {
        if (!chromium)
            soundServer = await startSoundServer();
        browser = await launch(engine, {soundServer});
        served = await serveSite();
    });

    after(async () => {
        await browser?.close();
        await served?.close();
        await soundServer?.stop();
    });

    // The page at url on a clock of its own, which stands still until the
    // test moves it.
    async function openOnClock(url, options) {
        const opened = await openPage(browser, options);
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

    // A context whose first visit, on a server of its own, has left the
    // whole site with the service worker; the server is then gone.
    async function visitedOnce(options) {
        const own = await serveSite();
        const opened = await openPage(browser, options);
        try {
            await opened.page.goto(own.url);
            await untilKept(opened.page);
            await opened.page.close();
            await own.close();
            return {context: opened.context, url: own.url, requests: own.requests};
        } catch (error) {
            await opened.context.close();
            await own.close();
            throw error;
        }
    }

    test('every tick of the whole intro shows the capture tool\'s frame', async () => {
        const {context, page} = await openOnClock(served.url);
        try {
            await everyTick(page);
        } finally {
            await context.close();
        }
    });

    test('a second visit with the network off shows every tick\'s frame, on a clean console', async t => {
        const {context, url, requests} = await visitedOnce();
        try {
            const asked = requests.length;
            const {page, console} = await openIn(context);
            await page.clock.install({time: 0});
            await page.clock.pauseAt(1000);
            await page.goto(url);
            await everyTick(page);
            assert.equal(requests.length, asked, 'nothing reached the server');
            t.diagnostic(`offline: ${JSON.stringify(await progress(page))}; console: ${JSON.stringify(console)}`);
            assert.deepEqual(complaints(console), []);
        } finally {
            await context.close();
        }
    });

    test('only the first screen\'s files come before the first frame, the rest in the order they are read',
         async t => {
             const {context, page} = await openPage(browser);
             try {
                 await page.goto(served.url);
                 await page.waitForFunction(() => window.quillbright.frames > 0
                                                  && window.quillbright.filesArrived === window.quillbright.filesTotal,
                                            null, {timeout: 60000});
                 const {first, requests} = await page.evaluate(() => ({
                     first: window.__frames[0],
                     requests: performance.getEntriesByType('resource').map(entry => ({
                         file: new URL(entry.name).pathname, start: entry.startTime, bytes: entry.encodedBodySize})),
                 }));
                 const inSite = requests.filter(request => request.file.startsWith(BASE))
                     .map(request => ({...request, file: request.file.slice(BASE.length)}));
                 const data = inSite.filter(request => request.file.startsWith('data/'));
                 const before = inSite.filter(request => request.start < first);
                 t.diagnostic(`before the first frame: ${before.length} files, `
                              + `${before.reduce((sum, request) => sum + request.bytes, 0)} bytes`);
                 assert.deepEqual(data.filter(request => request.start < first).map(request => request.file).sort(),
                                  ['data/images/fonts.png', 'data/manifest.json', 'data/music/vorkel.mod']);
                 // The rest as the screens read them: the get-ready items, the
                 // stars' sequences, their title, then what nothing reads.
                 const kOrder = ['shoe/', 'vorkel/', 'hands/', 'cap/', 'stars/transition/', 'stars/permanent/',
                                 'title.png'];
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
    // picture held for some ticks at one place. The place and the ticks
    // held, or null when the frames are not so.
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
                if (shown.length === 1)
                    await untilSounding(page);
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
            await late.close();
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
            await untilSounding(page);
            await page.waitForFunction(() => window.quillbright.filesArrived === window.quillbright.filesTotal);
            // Up to the capture's last tick (frames come less often than
            // ticks, so each shows one): no frame between two ticks is far
            // from the next one, yet the switch to the stars must not wait.
            await page.clock.runFor((expected.length - 4) * 50);
            while ((await progress(page)).frames < expected.length)
                await page.clock.runFor(16);
            assert.equal((await progress(page)).frames, expected.length);
            const shown = await canvasHash(page);
            assert.equal(shown, expected.at(-1),
                         `the last tick captured shows the frame of tick ${expected.indexOf(shown) + 1}`);
        } finally {
            await context.close();
        }
    });

    // The whole song as it reaches the worklet, at real pace, on a clean console.
    async function wholeSong(opened, url, song, name) {
        const {page, console} = opened;
        await page.goto(url);
        await untilState(page, 'running');
        await page.waitForFunction(
            length => window.__music.reduce((sum, buffer) => sum + buffer.length, 0) >= length, song.length,
            {timeout: 3 * 60000, polling: 1000});
        // The page's figures first: taking the samples out holds its thread.
        const state = await progress(page);
        const frames = await page.evaluate(() => window.__frames);
        const posted = Int8Array.from(await page.evaluate(() => window.__music.flatMap(buffer => Array.from(buffer))));
        let first = -1;
        for (let i = 0; i < song.length && first < 0; ++i)
            if (posted[i] !== song[i])
                first = i;
        return {
            name, state, first, complaints: complaints(console),
            said: `${name}: ${frames.length} frames in ${(song.length / FREQUENCY).toFixed(1)} s of music, `
                  + `longest gap ${Math.max(...gaps(frames)).toFixed(1)} ms, ${state.music.silent} samples of silence`,
        };
    }

    test('at real pace the whole song reaches the worklet as modrender renders it, online and offline', async t => {
        const song = renderedSong();
        const online = await openPage(browser, {recordMusic: true});
        let offline = null;
        try {
            const visited = await visitedOnce();
            offline = {context: visited.context, ...await openIn(visited.context, {recordMusic: true})};
            // Both at once: each takes the song's length.
            const runs = await Promise.all([wholeSong(online, served.url, song, 'first visit'),
                                            wholeSong(offline, visited.url, song, 'second visit, network off')]);
            for (const run of runs) {
                t.diagnostic(run.said);
                assert.equal(run.state.state, 'running', run.name);
                assert.equal(run.state.sound, 'on', run.name);
                assert.equal(run.first, -1, `${run.name}: the first sample that differs (of ${song.length})`);
                assert.deepEqual(run.complaints, [], run.name);
            }
        } finally {
            await online.context.close();
            await offline?.context.close();
        }
    });

    // Serves the site with faults and runs the page on its clock until the
    // program ends; its lines over the picture.
    async function endedBy(options) {
        const failing = await serveSite(options);
        const {context, page} = await openOnClock(failing.url);
        try {
            // The page's retries wait on its clock too.
            for (let i = 0; i < 400 && !['running', 'ended'].includes((await progress(page)).state); ++i)
                await page.clock.runFor(250);
            await untilState(page, 'running', 'ended');
            for (let i = 0; i < 40 && (await progress(page)).state === 'running'; ++i)
                await page.clock.runFor(5000);
            await untilState(page, 'ended');
            return {
                lines: (await page.locator('#messages').textContent()).split('\n'),
                shown: await page.locator('#messages').isVisible(),
                requests: failing.requests,
            };
        } finally {
            await context.close();
            await failing.close();
        }
    }

    // The stars' title is read at the switch to the stars, the looping
    // field's frames at the same switch.
    const kFailures = [
        {name: 'a file of the first screen the server lacks', file: 'images/fonts.png', ticks: 1,
         missing: true, reason: 'the server answered 404 Not Found'},
        {name: 'a streamed file the server lacks', file: 'images/intro/title.png', ticks: 900, missing: true,
         reason: 'the server answered 404 Not Found'},
        {name: 'a star frame the server keeps failing', file: 'images/intro/stars/permanent/frame-05.png',
         ticks: 900, fault: {kind: 'status', status: 500}, reason: 'the server answered 500 Internal Server Error (4 tries)'},
        {name: 'a star frame whose connection keeps breaking', file: 'images/intro/stars/permanent/frame-05.png',
         ticks: 900, fault: {kind: 'cut'}, reason: /^the connection broke after \d+ of \d+ bytes \(4 tries\)$/},
        {name: 'a font sheet never answered', file: 'images/fonts.png', ticks: 1, fault: {kind: 'stall'},
         reason: 'no answer came for 5 s (4 tries)'},
        {name: 'a star frame that stops halfway', file: 'images/intro/stars/permanent/frame-05.png', ticks: 900,
         fault: {kind: 'stall-body'}, reason: /^nothing more came for 5 s after \d+ of \d+ bytes \(4 tries\)$/},
    ];

    for (const failure of kFailures) {
        test(`with ${failure.name} the page shows the native program's error and the server's answer`, async () => {
            const expected = capturedErrors(failure.file, failure.ticks);
            assert.ok(expected.some(line => line.startsWith('** Error: ')), expected.join('\n'));
            const url = `data/${failure.file}`;
            const ended = await endedBy(failure.missing ? {missing: [url]} : {faults: {[url]: failure.fault}});
            assert.equal(ended.shown, true, 'the lines over the picture');
            assert.deepEqual(ended.lines.slice(0, -1), expected);
            const [file, reason] = ended.lines.at(-1).split(': ');
            assert.equal(file, url);
            if (typeof failure.reason === 'string')
                assert.equal(reason, failure.reason);
            else
                assert.match(reason, failure.reason);
            const asked = ended.requests.filter(request => request === url).length;
            assert.equal(asked, failure.missing ? 1 : 4, `requests of ${url}`);
        });
    }

    test('files the server fails once are fetched again and the intro plays exactly', async () => {
        const faults = {
            'quillbright.wasm': {kind: 'status', status: 503, times: 1},
            'data/images/fonts.png': {kind: 'cut', times: 1},
            'data/images/intro/shoe/frame-00.png': {kind: 'stall', times: 1},
            'data/images/intro/stars/permanent/frame-05.png': {kind: 'status', status: 500, times: 2},
            'data/images/intro/title.png': {kind: 'stall-body', times: 1},
        };
        const flaky = await serveSite({faults});
        const {context, page, console} = await openOnClock(flaky.url);
        try {
            // The retries of the first files wait on the page's clock.
            for (let i = 0; i < 100 && (await progress(page)).state !== 'running'; ++i)
                await page.clock.runFor(100);
            // A file that stalls is tried again only as the page's clock goes on.
            await everyTick(page, {streamed: false});
            // Asked again after each failure (the service worker may ask once more).
            for (const [file, {times}] of Object.entries(faults))
                assert.ok(flaky.requests.filter(request => request === file).length > times, file);
            assert.equal(await page.locator('#messages').isVisible(), false);
            assert.deepEqual(complaints(console).filter(line => !/Failed to load resource|503|500/.test(line.text)), []);
        } finally {
            await context.close();
            await flaky.close();
        }
    });

    test('ticks missed for a minute are not replayed', async () => {
        const {context, page} = await openOnClock(served.url);
        try {
            await untilState(page, 'running');
            await nextTick(page);
            await untilSounding(page);
            await page.clock.runFor(500);
            const before = (await progress(page)).frames;
            assert.ok(before >= 5, `${before} frames in half a second`);
            // As a stalled page: no animation frame for a minute, then one.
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

    // A browser that lets no sound start: the page's audio context stays
    // suspended and its resume never settles, as in Firefox without a sound
    // server; in Firefox also the real thing.
    const kSilent = [
        {name: 'an audio context that never starts', emulated: true},
        ...chromium ? [] : [{name: 'no sound server', real: true}],
    ];

    for (const silent of kSilent) {
        test(`with ${silent.name} the picture starts at once and the page says there is no sound`, async () => {
            const silentBrowser = silent.real ? await launch(engine) : browser;
            const opened = await openPage(silentBrowser);
            const {context, page} = opened;
            try {
                if (silent.emulated)
                    await silenceAudio(page);
                await page.clock.install({time: 0});
                await page.clock.pauseAt(1000);
                await page.goto(served.url);
                for (let i = 0; i < 400 && !['running', 'waiting'].includes((await progress(page)).state); ++i) {
                    await page.clock.runFor(50);
                    await page.waitForTimeout(10);
                }
                if ((await progress(page)).state === 'waiting')
                    await page.locator('#start').click();
                await untilState(page, 'running');
                // Within a second of the page's clock, whatever the sound does.
                for (let ran = 0; ran < 1000 && (await progress(page)).frames === 0; ran += 16)
                    await page.clock.runFor(16);
                assert.ok((await progress(page)).frames > 0, 'a picture within a second');
                await page.clock.runFor(10000);
                const state = await progress(page);
                assert.equal(state.sound, 'none');
                assert.ok(state.frames > 100, `${state.frames} frames in ten seconds without sound`);
                assert.match(await page.locator('#status').textContent(),
                             /(^| · )No sound output: playing silent$/);
            } finally {
                await context.close();
                if (silent.real)
                    await silentBrowser.close();
            }
        });
    }

    test('where sound needs a gesture, a click (a tap) starts picture and music together', async () => {
        for (const touch of [false, ...chromium ? [true] : []]) {
            const {context, page} = await openPage(browser, touch ? {isMobile: true, hasTouch: true} : {});
            try {
                // Automated browsers let every page start sound; this page's
                // audio contexts are held back as a browser holds them back
                // until the user acts.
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
                    if (navigator.getAutoplayPolicy)
                        navigator.getAutoplayPolicy = () => 'disallowed';
                });
                await page.goto(served.url);
                await untilState(page, 'waiting');
                assert.equal(await page.locator('#overlay').isVisible(), true);
                assert.equal(await page.locator('#start').textContent(), touch ? 'Tap to start' : 'Click to start');
                // The first screen's files have arrived: the counter says so.
                assert.match(await page.locator('#status').textContent(), /^Loading files: 2 of \d+$/);
                await page.waitForTimeout(500);
                assert.equal((await progress(page)).frames, 0, 'no picture before the click');
                if (touch)
                    await page.locator('#start').tap();
                else
                    await page.locator('#start').click();
                await page.waitForFunction(() => window.quillbright.frames > 0 && window.quillbright.music.played > 0,
                                           null, {timeout: 20000});
                assert.equal(await page.locator('#overlay').isVisible(), false);
            } finally {
                await context.close();
            }
        }
    });

    test('a hidden page holds picture and music, and both go on together from where they were', async () => {
        const {context, page, console} = await openPage(browser);
        try {
            // A hidden page as browsers make it: hidden, and an animation
            // frame a second at most.
            await page.addInitScript(() => {
                let hidden = false;
                let last = 0;
                Object.defineProperty(Document.prototype, 'hidden', {get: () => hidden, configurable: true});
                Object.defineProperty(Document.prototype, 'visibilityState',
                                      {get: () => hidden ? 'hidden' : 'visible', configurable: true});
                const request = window.requestAnimationFrame.bind(window);
                window.requestAnimationFrame = callback => request(function wait(time) {
                    if (hidden && time - last < 1000) {
                        request(wait);
                        return;
                    }
                    last = time;
                    callback(time);
                });
                window.__hide = on => {
                    hidden = on;
                    document.dispatchEvent(new Event('visibilitychange'));
                };
            });
            await page.goto(served.url);
            await page.waitForFunction(() => window.quillbright.sound === 'on' && window.quillbright.frames >= 40,
                                       null, {timeout: 30000});
            // How far the music is ahead of the picture, in seconds.
            const lead = async () => {
                const state = await progress(page);
                return {state, lead: state.music.played / FREQUENCY - state.frames * 0.05};
            };
            const before = await lead();
            await page.evaluate(() => window.__hide(true));
            await page.waitForTimeout(500);
            const hidden = await lead();
            await page.waitForTimeout(3000);
            const stillHidden = await lead();
            assert.ok(stillHidden.state.frames - hidden.state.frames <= 1,
                      `${stillHidden.state.frames - hidden.state.frames} frames in 3 s hidden`);
            assert.ok(stillHidden.state.music.played - hidden.state.music.played <= 2048,
                      `${stillHidden.state.music.played - hidden.state.music.played} samples played in 3 s hidden`);
            await page.evaluate(() => window.__hide(false));
            await page.waitForFunction(frames => window.quillbright.frames >= frames + 40, stillHidden.state.frames,
                                       {timeout: 30000});
            const after = await lead();
            assert.ok(Math.abs(after.lead - before.lead) < 0.3,
                      `the music led the picture by ${before.lead.toFixed(2)} s before, ${after.lead.toFixed(2)} s after`);
            assert.deepEqual(complaints(console), []);
        } finally {
            await context.close();
        }
    });

    test('mute and volume: by keyboard, in full screen too, kept for the next visit', async () => {
        const opened = await openPage(browser);
        const {context, page} = opened;
        try {
            // The page's gains, to see what reaches the output.
            await context.addInitScript(() => {
                window.__gains = [];
                const create = AudioContext.prototype.createGain;
                AudioContext.prototype.createGain = function(...args) {
                    const gain = create.apply(this, args);
                    window.__gains.push(gain);
                    return gain;
                };
            });
            // Gains are single floats.
            const gain = async target => Math.round(await target.evaluate(() => window.__gains.at(-1)?.gain.value) * 1e6) / 1e6;
            await page.goto(served.url);
            await page.waitForFunction(() => window.quillbright.sound === 'on', null, {timeout: 30000});
            assert.equal(await gain(page), 1);
            // Tab reaches the controls (and no further: past the page's last
            // control, Firefox hands the focus to a window it does not have).
            const reached = [];
            const kControls = ['mute', 'volume', 'fullscreen'];
            for (let i = 0; i < 6 && !kControls.every(id => reached.includes(id)); ++i) {
                await page.keyboard.press('Tab');
                reached.push(await page.evaluate(() => document.activeElement?.id));
            }
            for (const id of kControls)
                assert.ok(reached.includes(id), `${id} by Tab (${reached.join(' ')})`);
            await page.locator('#volume').focus();
            for (let i = 0; i < 4; ++i)
                await page.keyboard.press('ArrowLeft');
            assert.equal(await page.locator('#volume').inputValue(), '80');
            assert.equal(await gain(page), 0.8);
            await page.locator('#mute').focus();
            await page.keyboard.press('Enter');
            // Firefox may hand the key on after press() has returned.
            await page.waitForFunction(() => document.getElementById('mute').getAttribute('aria-pressed') === 'true',
                                       null, {timeout: 5000});
            assert.equal(await gain(page), 0);

            const next = await openIn(context);
            await next.page.goto(served.url);
            await next.page.waitForFunction(() => window.quillbright.sound === 'on', null, {timeout: 30000});
            assert.equal(await next.page.locator('#volume').inputValue(), '80');
            assert.equal(await next.page.locator('#mute').getAttribute('aria-pressed'), 'true');
            assert.equal(await gain(next.page), 0);
            // In full screen the controls are there and answer the keyboard.
            await next.page.locator('#fullscreen').click();
            await next.page.waitForFunction(() => document.fullscreenElement?.id === 'player');
            assert.equal(await next.page.evaluate(() => document.fullscreenElement.contains(document.getElementById('mute'))),
                         true);
            await next.page.locator('#mute').focus();
            await next.page.keyboard.press('Enter');
            await next.page.waitForFunction(
                () => document.getElementById('mute').getAttribute('aria-pressed') === 'false', null, {timeout: 5000});
            assert.equal(await gain(next.page), 0.8);
        } finally {
            await context.close();
        }
    });

    // Every device pixel of the picture, as a screenshot shows it, against
    // a pattern put into the picture: each of its pixels a colour of its
    // own that names it, and that no blend of two of them matches.
    function patternColour(x, y) {
        const r = x & 0xFF, g = y & 0xFF;
        return [r, g, 0x80 | ((x >> 8) << 5) | ((y >> 8) << 4) | ((r * 7 + g * 13) & 0xF)];
    }

    function readPattern(shot, box) {
        const {width, rgb} = decodePng(shot, 'the screenshot');
        const columns = new Map(), rows = new Map();
        let blended = 0;
        for (let y = box.top; y < box.bottom; ++y)
            for (let x = box.left; x < box.right; ++x) {
                const i = (y * width + x) * 3;
                const [r, g, b] = [rgb[i], rgb[i + 1], rgb[i + 2]];
                if (r === 0 && g === 0 && b === 0)
                    continue;
                const px = r | ((b >> 5) & 3) << 8, py = g | ((b >> 4) & 1) << 8;
                const [, , want] = patternColour(px, py);
                if (b !== want || px >= kWindowWidth || py >= kWindowHeight) {
                    ++blended;
                    continue;
                }
                (columns.get(px) ?? columns.set(px, new Set()).get(px)).add(x);
                (rows.get(py) ?? rows.set(py, new Set()).get(py)).add(y);
            }
        const sizes = map => [...map.values()].map(set => set.size);
        return {blended, columns: columns.size, rows: rows.size, widths: sizes(columns), heights: sizes(rows)};
    }

    const kScreens = [
        {name: 'a desktop at scale 1', viewport: {width: 1500, height: 1100}, deviceScaleFactor: 1},
        {name: 'a desktop at scale 1.25', viewport: {width: 1536, height: 864}, deviceScaleFactor: 1.25},
        {name: 'a desktop at scale 1.5', viewport: {width: 1280, height: 800}, deviceScaleFactor: 1.5},
        {name: 'a desktop at scale 2', viewport: {width: 1500, height: 1100}, deviceScaleFactor: 2},
        {name: 'a phone at scale 2.625', viewport: {width: 412, height: 915}, deviceScaleFactor: 2.625, phone: true},
        {name: 'a phone at scale 3', viewport: {width: 390, height: 844}, deviceScaleFactor: 3, phone: true,
         shot: 'phone-upright'},
        {name: 'a phone at scale 3 held sideways', viewport: {width: 844, height: 390}, deviceScaleFactor: 3,
         phone: true, shot: 'phone-sideways'},
    ];

    test('every pixel of the picture covers a whole block of device pixels, none lost, none blended', async t => {
        for (const screen of kScreens) {
            // Firefox emulates no touch screen: there the phone's sizes are a
            // desktop's, with whole factors.
            const touch = screen.phone && chromium;
            const {name, phone, shot: shotName, ...options} = screen;
            const {context, page} = await openOnClock(served.url, {...options, ...touch ? {isMobile: true, hasTouch: true} : {}});
            try {
                await untilState(page, 'running');
                await nextTick(page);
                if (screenshots && shotName) {
                    // The third credit, standing.
                    await untilSounding(page);
                    await page.clock.runFor(11000);
                    fs.mkdirSync(screenshots, {recursive: true});
                    fs.writeFileSync(path.join(screenshots, `${shotName}-${engine}.png`), await page.screenshot());
                }
                // The status line holds on one line.
                const line = await page.locator('#status').evaluate(status => ({
                    fits: status.scrollWidth <= status.clientWidth,
                    lines: status.getBoundingClientRect().height / parseFloat(getComputedStyle(status).lineHeight)}));
                assert.ok(line.fits && line.lines < 1.5, `${name}: the status line on one line (${JSON.stringify(line)})`);
                await page.evaluate(colour => {
                    const paint = new Function('x', 'y', `return (${colour})(x, y);`);
                    const picture = document.getElementById('picture');
                    const image = new ImageData(picture.width, picture.height);
                    for (let y = 0; y < picture.height; ++y)
                        for (let x = 0; x < picture.width; ++x) {
                            const [r, g, b] = paint(x, y);
                            image.data.set([r, g, b, 255], (y * picture.width + x) * 4);
                        }
                    picture.getContext('2d').putImageData(image, 0, 0);
                    window.dispatchEvent(new Event('resize'));
                }, patternColour.toString());
                const box = await page.locator('#screen').evaluate(canvas => {
                    const rect = canvas.getBoundingClientRect(), ratio = window.devicePixelRatio;
                    return {left: Math.round(rect.left * ratio), top: Math.round(rect.top * ratio),
                            right: Math.round(rect.right * ratio), bottom: Math.round(rect.bottom * ratio),
                            stage: document.getElementById('stage').getBoundingClientRect().toJSON(), ratio,
                            viewport: [innerWidth * ratio, innerHeight * ratio]};
                });
                const seen = readPattern(await page.screenshot(), box);
                assert.equal(seen.blended, 0, `${name}: device pixels blended`);
                assert.equal(seen.columns, kWindowWidth, `${name}: columns shown`);
                assert.equal(seen.rows, kWindowHeight, `${name}: rows shown`);
                const [wide, narrow] = [Math.max(...seen.widths), Math.min(...seen.widths)];
                const [tall, low] = [Math.max(...seen.heights), Math.min(...seen.heights)];
                const pictureWidth = seen.widths.reduce((sum, w) => sum + w, 0);
                const pictureHeight = seen.heights.reduce((sum, h) => sum + h, 0);
                t.diagnostic(`${name}: blocks ${narrow}-${wide} x ${low}-${tall}, picture ${pictureWidth} x `
                             + `${pictureHeight} of ${box.viewport.join(' x ')} device pixels`);
                if (touch) {
                    assert.ok(wide - narrow <= 1 && tall - low <= 1, `${name}: blocks differ by one at most`);
                    const upright = screen.viewport.height > screen.viewport.width;
                    const filled = upright ? pictureWidth / box.viewport[0] : pictureHeight / box.viewport[1];
                    assert.ok(filled > 0.95, `${name}: the picture fills ${(filled * 100).toFixed(1)} % of the `
                                             + (upright ? 'width' : 'height'));
                } else {
                    assert.ok(wide === narrow && tall === low && wide === tall, `${name}: whole blocks`);
                    const stage = box.stage;
                    const room = Math.min(stage.width * box.ratio / kWindowWidth, stage.height * box.ratio / kWindowHeight);
                    assert.equal(wide, Math.max(1, Math.floor(room - 0.05)), `${name}: the largest whole factor`);
                }
            } finally {
                await context.close();
            }
        }
    });

    test('the page: caption, full screen with its controls, loading, licences', async t => {
        const slow = await serveSite({held: ['data/images/intro/']});
        const {context, page, console} = await openPage(browser);
        try {
            await page.goto(slow.url);
            assert.equal(await page.title(), 'Quillbright Remake by KROMB');
            assert.equal(await page.locator('h1').textContent(), 'Quillbright Remake by KROMB');
            await page.waitForFunction(() => window.quillbright.frames > 0, null, {timeout: 60000});
            assert.match(await page.locator('#status').textContent(), /^Loading files: \d+ of \d+$/);
            slow.release();
            await page.waitForFunction(() => window.quillbright.filesArrived === window.quillbright.filesTotal, null,
                                       {timeout: 60000});
            assert.equal(await page.locator('#status').textContent(), '');
            assert.equal(await page.locator('#screen').evaluate(canvas => getComputedStyle(canvas).imageRendering),
                         'pixelated');

            // Full screen takes the controls along; the button and Esc leave it.
            await page.locator('#fullscreen').click();
            await page.waitForFunction(() => document.fullscreenElement?.id === 'player');
            for (const id of ['fullscreen', 'mute', 'volume', 'status'])
                assert.equal(await page.evaluate(id => document.fullscreenElement.contains(document.getElementById(id)),
                                                 id), true, `${id} in full screen`);
            assert.equal(await page.locator('#fullscreen').textContent(), 'Leave full screen');
            if (screenshots) {
                await page.waitForTimeout(500);
                fs.writeFileSync(path.join(screenshots, `full-screen-${engine}.png`), await page.screenshot());
            }
            await page.locator('#fullscreen').click();
            await page.waitForFunction(() => document.fullscreenElement === null
                                             && document.getElementById('fullscreen').textContent === 'Full screen');
            await page.locator('#fullscreen').click();
            await page.waitForFunction(() => document.fullscreenElement?.id === 'player');
            await page.keyboard.press('Escape');
            await page.waitForFunction(() => document.fullscreenElement === null);

            await page.goto(`${slow.url}licences.html`);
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
            slow.release();
            await context.close();
            await slow.close();
        }
    });

    test('installable: a web app manifest with the program\'s icons', async () => {
        const {context, page} = await openPage(browser);
        try {
            await page.goto(served.url);
            await untilKept(page);
            const href = await page.locator('link[rel=manifest]').getAttribute('href');
            const manifest = await (await page.request.get(new URL(href, page.url()).href)).json();
            assert.equal(manifest.name, 'Quillbright Remake by KROMB');
            assert.equal(manifest.start_url, './');
            for (const icon of manifest.icons) {
                const response = await page.request.get(new URL(icon.src, new URL(href, page.url())).href);
                assert.equal(response.status(), 200, icon.src);
                const {width, height} = decodePng(await response.body(), icon.src);
                assert.equal(`${width}x${height}`, icon.sizes, icon.src);
            }
            if (chromium) {
                const cdp = await context.newCDPSession(page);
                const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
                // The suite's browser contexts are private windows, where nothing installs.
                assert.deepEqual(installabilityErrors.filter(error => error.errorId !== 'in-incognito'), []);
            }
        } finally {
            await context.close();
        }
    });

    test('a new build replaces the one kept whole: the next page after the old ones is all new', async () => {
        const folders = fs.mkdtempSync(path.join(os.tmpdir(), 'quillbright-builds-'));
        const [old, next] = ['old', 'new'].map(name => path.join(folders, name));
        fs.cpSync(site, old, {recursive: true});
        const host = await serve(old, {base: BASE});
        const {context, page} = await openPage(browser);
        try {
            await page.goto(host.url);
            await untilKept(page);
            await page.close();
            // The new build: the page's style and a data file changed.
            fs.cpSync(site, next, {recursive: true});
            fs.appendFileSync(path.join(next, 'page.css'), '/* the new build */\n');
            fs.appendFileSync(path.join(next, 'data/quillbright-data'), 'the new build\n');
            writeServiceWorker(next);
            host.setRoot(next);
            const read = target => target.evaluate(async () => Promise.all(
                ['page.css', 'data/quillbright-data'].map(file => fetch(file).then(response => response.text()))));
            const isNew = ([style, marker]) => [style.includes('the new build'), marker.includes('the new build')];

            // The page open while the new build installs is the old one, whole.
            const during = (await openIn(context)).page;
            await during.goto(host.url);
            await untilState(during, 'running');
            await until(during, () => navigator.serviceWorker.getRegistration()
                .then(registration => registration?.waiting?.state === 'installed'), 'the new build to be kept');
            assert.deepEqual(isNew(await read(during)), [false, false], 'the old build while it is open');
            await during.close();

            const later = (await openIn(context)).page;
            await later.goto(host.url);
            await untilState(later, 'running');
            assert.deepEqual(isNew(await read(later)), [true, true], 'the new build once the old is closed');
            const kept = await later.evaluate(() => caches.keys());
            assert.equal(kept.length, 1, `one build kept (${kept.join(', ')})`);
        } finally {
            await context.close();
            await host.close();
            fs.rmSync(folders, {recursive: true, force: true});
        }
    });

    test('with the network and the processor throttled the page starts and plays', {skip: !chromium}, async t => {
        const kThrottles = [
            {name: 'network 10 Mbit/s, 40 ms',
             network: {latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8}},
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
}
