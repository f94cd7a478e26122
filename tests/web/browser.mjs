// What the browser suite and the web benchmark share: Debian's chromium and
// firefox-esr driven by playwright-core, a sound server of their own for
// Firefox, the site served from 127.0.0.1 under a sub-path, the page's own
// record of its frames, and the native tools' reference output.
//
// Settings (environment): QB_SITE, the built site (default build-web/site);
// QB_BUILD, the native build with its data set and tools (default build);
// CHROMIUM and FIREFOX, the browsers (default: chromium and firefox-esr on
// the PATH).
import {execFileSync, spawn, spawnSync} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

import {chromium, firefox} from 'playwright-core';

import {serve} from '../../web/serve.mjs';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const site = path.resolve(top, process.env.QB_SITE ?? 'build-web/site');
export const build = path.resolve(top, process.env.QB_BUILD ?? 'build');

export const ENGINES = ['chromium', 'firefox'];
const BINARIES = {chromium: ['CHROMIUM', 'chromium'], firefox: ['FIREFOX', 'firefox-esr']};

export function browserPath(engine) {
    const [variable, name] = BINARIES[engine];
    if (process.env[variable])
        return process.env[variable];
    const found = spawnSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'});
    return found.status === 0 ? found.stdout.trim() : null;
}

// Chromium on a closed network: nothing of its own in the background
// (besides what playwright turns off itself), and sound without a device or
// a gesture.
const ARGS = ['--disable-background-networking', '--disable-component-update', '--disable-default-apps',
              '--disable-sync', '--no-first-run', '--disable-domain-reliability',
              '--autoplay-policy=no-user-gesture-required'];

// Firefox lets pages start sound without a gesture, and plays through
// PulseAudio only (never a sound card of the machine's).
const PREFS = {'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0, 'media.cubeb.backend': 'pulse'};

// A sound server of the suite's own: PulseAudio with one null sink, in a
// private folder (never the user's server), for Firefox to play into. It
// goes when stop() is called, and also when this process goes however it
// ends: a shell between them ends it once its input, this process's pipe,
// closes.
export async function startSoundServer() {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillbright-pulse-'));
    const socket = path.join(dir, 'native');
    const env = {PATH: process.env.PATH, HOME: dir, XDG_RUNTIME_DIR: dir, XDG_CONFIG_HOME: dir,
                 PULSE_RUNTIME_PATH: dir, PULSE_STATE_PATH: dir};
    const args = ['--daemonize=no', '-n', '--exit-idle-time=-1', '--use-pid-file=no', '--disable-shm=yes',
                  '--log-target=stderr', '--load=module-null-sink sink_name=quillbright',
                  `--load=module-native-protocol-unix socket=${socket} auth-anonymous=1`];
    const daemon = spawn('sh', ['-c', 'exec 3<&0; pulseaudio "$@" & daemon=$!; '
                                + '{ read -r _ <&3; kill $daemon 2>/dev/null; } & wait $daemon', 'sh', ...args],
                         {env, stdio: ['pipe', 'ignore', 'pipe']});
    let said = '';
    daemon.stderr.on('data', chunk => {
        said += chunk;
    });
    const gone = new Promise(resolve => daemon.once('exit', resolve));
    const stop = async () => {
        daemon.stdin.end();
        const ended = await Promise.race([gone.then(() => true), new Promise(resolve => setTimeout(resolve, 5000))]);
        if (!ended)
            daemon.kill('SIGKILL');
        fs.rmSync(dir, {recursive: true, force: true});
    };
    for (let waited = 0; !fs.existsSync(socket); waited += 50) {
        if (daemon.exitCode !== null || waited >= 10000) {
            await stop();
            const why = daemon.exitCode !== null ? 'it ended' : 'its socket did not appear in 10 s';
            throw new Error(`the suite's sound server (pulseaudio) did not start: ${why}:\n${said}`);
        }
        await new Promise(resolve => setTimeout(resolve, 50));
    }
    return {server: `unix:${socket}`, stop};
}

// The browser of engine; Firefox plays its sound into soundServer's null
// sink, or, without one, finds no sound output at all.
export function launch(engine, {soundServer = null} = {}) {
    const executablePath = browserPath(engine);
    if (engine === 'chromium')
        return chromium.launch({executablePath, args: ARGS});
    return firefox.launch({channel: 'moz-firefox', executablePath, firefoxUserPrefs: PREFS,
                           env: {...process.env, PULSE_SERVER: soundServer?.server ?? 'unix:/nonexistent'}});
}

// Where the suite serves the site: a sub-path, as on a shared host.
export const BASE = '/games/quillbright/';

export function serveSite(options) {
    return serve(site, {base: BASE, ...options});
}

// A page that records the time of every frame it shows (window.__frames,
// milliseconds since navigation) and every buffer of music it posts to the
// worklet (window.__music), and collects its console and errors. The
// context's options go to the browser (viewport, deviceScaleFactor,
// isMobile, hasTouch).
export async function openPage(browser, {recordMusic = false, ...options} = {}) {
    const context = await browser.newContext({viewport: {width: 1500, height: 1100}, ...options});
    return openIn(context, {recordMusic});
}

// The same in a context already open (a second visit).
export async function openIn(context, {recordMusic = false} = {}) {
    const page = await context.newPage();
    const console = [];
    page.on('console', message => console.push({type: message.type(), text: message.text()}));
    page.on('pageerror', error => console.push({type: 'pageerror', text: error.message}));
    await page.addInitScript(record => {
        window.__frames = [];
        document.addEventListener('DOMContentLoaded', () => document.getElementById('screen')
            ?.addEventListener('frame', () => window.__frames.push(performance.now())));
        if (record) {
            window.__music = [];
            const post = MessagePort.prototype.postMessage;
            MessagePort.prototype.postMessage = function(data, ...rest) {
                if (data instanceof Int8Array)
                    window.__music.push(data.slice());
                return post.call(this, data, ...rest);
            };
        }
    }, recordMusic);
    return {context, page, console};
}

// Makes page's audio contexts never start, as in a browser without a sound
// output: they stay suspended and their resume never settles.
export function silenceAudio(page) {
    return page.addInitScript(() => {
        const Context = window.AudioContext;
        window.AudioContext = class extends Context {
            constructor(options) {
                super(options);
                super.suspend();
            }
            get state() {
                return 'suspended';
            }
            resume() {
                return new Promise(() => {});
            }
        };
    });
}

// The page's progress (window.quillbright).
export function progress(page) {
    return page.evaluate(() => window.quillbright);
}

// SHA-256 of the picture's RGB bytes, row by row: the window surface as the
// program drew it, before the page scales it.
export function canvasHash(page) {
    return page.evaluate(async () => {
        const canvas = document.getElementById('picture');
        const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const rgb = new Uint8Array(rgba.length / 4 * 3);
        for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
            rgb[j] = rgba[i];
            rgb[j + 1] = rgba[i + 1];
            rgb[j + 2] = rgba[i + 2];
        }
        const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', rgb));
        return Array.from(digest, byte => byte.toString(16).padStart(2, '0')).join('');
    });
}

// The RGB bytes of a PNG file as the program's writer makes them (8-bit
// RGB, not interlaced; any row filters).
export function pngRgb(file) {
    return decodePng(fs.readFileSync(file)).rgb;
}

// An 8-bit RGB or RGBA PNG without interlacing (the program's files, the
// browsers' screenshots): its size and RGB bytes.
export function decodePng(bytes, name = 'the PNG') {
    let width = 0, height = 0, channels = 3;
    const stream = [];
    for (let at = 8; at < bytes.length;) {
        const length = bytes.readUInt32BE(at);
        const type = bytes.toString('latin1', at + 4, at + 8);
        const body = bytes.subarray(at + 8, at + 8 + length);
        if (type === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            if (body[8] !== 8 || ![2, 6].includes(body[9]) || body[12] !== 0)
                throw new Error(`${name}: not an 8-bit RGB or RGBA file without interlacing`);
            channels = body[9] === 6 ? 4 : 3;
        } else if (type === 'IDAT') {
            stream.push(body);
        }
        at += 12 + length;
    }
    const filtered = zlib.inflateSync(Buffer.concat(stream));
    const row = width * channels;
    const pixels = Buffer.alloc(row * height);
    for (let y = 0; y < height; ++y) {
        const filter = filtered[y * (row + 1)];
        for (let x = 0; x < row; ++x) {
            const raw = filtered[y * (row + 1) + 1 + x];
            const left = x >= channels ? pixels[y * row + x - channels] : 0;
            const up = y > 0 ? pixels[(y - 1) * row + x] : 0;
            const upLeft = x >= channels && y > 0 ? pixels[(y - 1) * row + x - channels] : 0;
            let predictor = 0;
            if (filter === 1)
                predictor = left;
            else if (filter === 2)
                predictor = up;
            else if (filter === 3)
                predictor = (left + up) >> 1;
            else if (filter === 4) {
                const p = left + up - upLeft;
                const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
                predictor = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
            }
            pixels[y * row + x] = (raw + predictor) & 0xFF;
        }
    }
    if (channels === 3)
        return {width, height, rgb: pixels};
    const rgb = Buffer.alloc(width * height * 3);
    for (let i = 0, j = 0; i < pixels.length; i += 4, j += 3)
        pixels.copy(rgb, j, i, i + 3);
    return {width, height, rgb};
}

// The SHA-256 of the RGB bytes of every frame of the whole intro, as the
// capture tool draws them natively, in tick order.
export function capturedFrameHashes() {
    const out = fs.mkdtempSync(path.join(os.tmpdir(), 'quillbright-frames-'));
    try {
        execFileSync(path.join(build, 'tools/quillbright-capture'), ['--every', '1', out],
                     {cwd: path.join(build, 'data'), env: {...process.env, SDL_VIDEODRIVER: 'dummy'}, stdio: 'ignore'});
        return fs.readdirSync(out).sort().map(name => crypto.createHash('sha256').update(pngRgb(path.join(out, name)))
                                                          .digest('hex'));
    } finally {
        fs.rmSync(out, {recursive: true, force: true});
    }
}

// What the capture tool writes on standard error after `ticks` ticks over a
// copy of the data set where the file `unreadable` (relative to it) holds
// nothing it can read.
export function capturedErrors(unreadable, ticks) {
    const data = fs.mkdtempSync(path.join(os.tmpdir(), 'quillbright-data-'));
    try {
        fs.cpSync(path.join(build, 'data'), data, {recursive: true});
        fs.truncateSync(path.join(data, unreadable), 0);
        const run = spawnSync(path.join(build, 'tools/quillbright-capture'), ['--ticks', String(ticks), 'out'],
                              {cwd: data, env: {...process.env, SDL_VIDEODRIVER: 'dummy'}, encoding: 'utf8'});
        return run.stderr.split('\n').filter(line => line !== '');
    } finally {
        fs.rmSync(data, {recursive: true, force: true});
    }
}

// The song's samples as modrender renders them natively (signed, as the
// mixer makes them).
export function renderedSong() {
    const out = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'quillbright-song-')), 'song.wav');
    try {
        execFileSync(path.join(build, 'tools/modrender'), [path.join(build, 'data/music/vorkel.mod'), out],
                     {stdio: 'ignore'});
        const wav = fs.readFileSync(out);
        return Int8Array.from(wav.subarray(44), value => value - 128);
    } finally {
        fs.rmSync(path.dirname(out), {recursive: true, force: true});
    }
}

// The frame gaps of window.__frames, in milliseconds.
export function gaps(frames) {
    return frames.slice(1).map((time, i) => time - frames[i]);
}
