// What the browser suite and the web benchmark share: Debian's chromium
// driven by playwright-core, the site served from 127.0.0.1, the page's own
// record of its frames, and the native tools' reference output.
//
// Settings (environment): QB_SITE, the built site (default build-web/site);
// QB_BUILD, the native build with its data set and tools (default build);
// CHROMIUM, the browser (default: chromium on the PATH).
import {execFileSync, spawnSync} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

import {chromium} from 'playwright-core';

import {serve} from '../../web/serve.mjs';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const site = path.resolve(top, process.env.QB_SITE ?? 'build-web/site');
export const build = path.resolve(top, process.env.QB_BUILD ?? 'build');

export function browserPath() {
    if (process.env.CHROMIUM)
        return process.env.CHROMIUM;
    const found = spawnSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'});
    return found.status === 0 ? found.stdout.trim() : null;
}

// Chromium on a closed network: nothing of its own in the background
// (besides what playwright turns off itself), and sound without a device or
// a gesture.
const ARGS = ['--disable-background-networking', '--disable-component-update', '--disable-default-apps',
              '--disable-sync', '--no-first-run', '--disable-domain-reliability',
              '--autoplay-policy=no-user-gesture-required'];

export function launch() {
    return chromium.launch({executablePath: browserPath(), args: ARGS});
}

export function serveSite(options) {
    return serve(site, options);
}

// A page that records the time of every frame it shows (window.__frames,
// milliseconds since navigation) and every buffer of music it posts to the
// worklet (window.__music), and collects its console and errors.
export async function openPage(browser, {viewport = {width: 1500, height: 1100}, recordMusic = false} = {}) {
    const context = await browser.newContext({viewport});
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

// The page's progress (window.quillbright).
export function progress(page) {
    return page.evaluate(() => window.quillbright);
}

// SHA-256 of the canvas's RGB bytes, row by row.
export function canvasHash(page) {
    return page.evaluate(async () => {
        const canvas = document.getElementById('screen');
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
    const bytes = fs.readFileSync(file);
    let width = 0, height = 0;
    const stream = [];
    for (let at = 8; at < bytes.length;) {
        const length = bytes.readUInt32BE(at);
        const type = bytes.toString('latin1', at + 4, at + 8);
        const body = bytes.subarray(at + 8, at + 8 + length);
        if (type === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0)
                throw new Error(`${file}: not an 8-bit RGB file without interlacing`);
        } else if (type === 'IDAT') {
            stream.push(body);
        }
        at += 12 + length;
    }
    const filtered = zlib.inflateSync(Buffer.concat(stream));
    const row = width * 3;
    const rgb = Buffer.alloc(row * height);
    for (let y = 0; y < height; ++y) {
        const filter = filtered[y * (row + 1)];
        for (let x = 0; x < row; ++x) {
            const raw = filtered[y * (row + 1) + 1 + x];
            const left = x >= 3 ? rgb[y * row + x - 3] : 0;
            const up = y > 0 ? rgb[(y - 1) * row + x] : 0;
            const upLeft = x >= 3 && y > 0 ? rgb[(y - 1) * row + x - 3] : 0;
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
            rgb[y * row + x] = (raw + predictor) & 0xFF;
        }
    }
    return rgb;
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
// copy of the data set without the file `missing` (relative to it).
export function capturedErrors(missing, ticks) {
    const data = fs.mkdtempSync(path.join(os.tmpdir(), 'quillbright-data-'));
    try {
        fs.cpSync(path.join(build, 'data'), data, {recursive: true});
        fs.rmSync(path.join(data, missing));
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
