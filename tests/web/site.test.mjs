// The site's parts that need no browser: the audio worklet's processor, the
// archive of the site (script/web --archive), the service worker's list.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {test} from 'node:test';
import {fileURLToPath} from 'node:url';
import vm from 'node:vm';
import zlib from 'node:zlib';

import {buildFiles} from '../../web/service-worker.mjs';
import {site} from './browser.mjs';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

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

// The entries of a zip archive as its central directory lists them.
function entries(zip) {
    let end = zip.length - 22;
    while (zip.readUInt32LE(end) !== 0x06054B50)
        --end;
    const count = zip.readUInt16LE(end + 10);
    const list = [];
    for (let at = zip.readUInt32LE(end + 16), i = 0; i < count; ++i) {
        const nameLength = zip.readUInt16LE(at + 28), extra = zip.readUInt16LE(at + 30);
        const comment = zip.readUInt16LE(at + 32), offset = zip.readUInt32LE(at + 42);
        const method = zip.readUInt16LE(at + 10), size = zip.readUInt32LE(at + 20);
        const name = zip.toString('utf8', at + 46, at + 46 + nameLength);
        const local = offset + 30 + zip.readUInt16LE(offset + 26) + zip.readUInt16LE(offset + 28);
        const body = zip.subarray(local, local + size);
        list.push({name, mode: zip.readUInt32LE(at + 38) >>> 16, time: zip.readUInt16LE(at + 12),
                   day: zip.readUInt16LE(at + 14), extra: extra + zip.readUInt16LE(offset + 28), comment,
                   bytes: method === 8 ? zlib.inflateRawSync(body) : body});
        at += 46 + nameLength + extra + comment;
    }
    return list;
}

test('the site\'s archive is the same bytes from another folder, umask, clock, time zone and locale', () => {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quillbright-archive-'));
    try {
        const made = [];
        const kRuns = [
            {folder: 'a/site', umask: '022', tz: 'UTC', lang: 'C', touched: '2001-02-03 04:05:06'},
            {folder: 'elsewhere/deeper/site', umask: '077', tz: 'Pacific/Kiritimati', lang: 'de_DE.UTF-8',
             touched: '2031-12-30 23:59:58'},
        ];
        for (const run of kRuns) {
            const copy = path.join(work, run.folder);
            fs.cpSync(site, copy, {recursive: true});
            const out = path.join(work, `${made.length}.zip`);
            // The copy's files as another checkout would have them: other
            // modes and dates.
            execFileSync('sh', ['-c', `umask ${run.umask} && find "$0" -type f -exec chmod go-rwx {} + && `
                                + `touch -d "${run.touched}" $(find "$0" -type f) && `
                                + `node "$1" "$0" "$2" quillbright-1.2.3-web 1700000000`,
                                copy, path.join(top, 'web/archive.mjs'), out],
                         {env: {...process.env, TZ: run.tz, LC_ALL: run.lang, LANG: run.lang, SOURCE_DATE_EPOCH: ''}});
            made.push(fs.readFileSync(out));
        }
        assert.ok(made[0].equals(made[1]), 'the two archives differ');

        const files = buildFiles(site).map(([file]) => file);
        const listed = entries(made[0]);
        assert.deepEqual(listed.map(entry => entry.name), [...files, 'sw.js'].sort(
            (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b))).map(file => `quillbright-1.2.3-web/${file}`));
        // 2023-11-14 22:13:20 UTC, in two-second steps.
        const kTime = (22 << 11) | (13 << 5) | 10, kDay = ((2023 - 1980) << 9) | (11 << 5) | 14;
        for (const entry of listed) {
            assert.deepEqual([entry.mode, entry.time, entry.day, entry.extra, entry.comment],
                             [0o100644, kTime, kDay, 0, 0], entry.name);
            const file = path.join(site, entry.name.slice('quillbright-1.2.3-web/'.length));
            assert.ok(entry.bytes.equals(fs.readFileSync(file)), entry.name);
        }
        // SOURCE_DATE_EPOCH, when set, dates the files.
        const dated = path.join(work, 'dated.zip');
        execFileSync('node', [path.join(top, 'web/archive.mjs'), site, dated, 'q', '1700000000'],
                     {env: {...process.env, SOURCE_DATE_EPOCH: '315532800'}});
        assert.deepEqual([entries(fs.readFileSync(dated))[0].time, entries(fs.readFileSync(dated))[0].day],
                         [0, (1 << 5) | 1]);
    } finally {
        fs.rmSync(work, {recursive: true, force: true});
    }
});
