// The intro's page: loads the program (quillbright.js and .wasm) and its
// data, shows the window surface on the canvas, plays the music through an
// audio worklet and shows the program's end. The program, its first files
// and the sound load side by side, so that the first frame comes soon.
//
// Data: data/manifest.json lists the files the first screen reads (fetched
// before the program starts) and every file of the data set. The rest
// streams in once the first frame is shown, two files at a time, in the
// order the program gives (streamFiles: the files its screens read, as they
// read them), then whatever else the data set holds. Each file goes into the
// program's file system as it arrives; the program decodes a file or lists a
// directory only once fileSettled says it is all there, or known to be
// missing, and a path it asks for early is fetched next. A file the server
// does not give is left out: the program then reports it as it reports a
// missing file, when it needs it.
//
// Sound: the program renders its music at 22050 Hz, signed 8-bit; an audio
// context at that rate plays it through the worklet (music-worklet.js),
// which asks for the next buffer whenever it has taken one. Where the
// browser holds sound back until the user acts, a click on the overlay
// starts picture and music together.
//
// window.quillbright tells how far the page has come (state, files, frames,
// music), for the curious and for the tests; each frame shown is also a
// "frame" event on the canvas.
'use strict';

(() => {
    const WIDTH = 704;
    const HEIGHT = 480;
    // The program's audio format: 22050 Hz, buffers of 2048 samples.
    const MUSIC_RATE = 22050;
    const MUSIC_BUFFER = 2048;
    // Buffers of music queued ahead in the worklet: about 0.28 s.
    const MUSIC_AHEAD = 3;
    // How long a new audio context may take to start before the page asks
    // for a click.
    const AUDIO_START_MS = 300;

    const canvas = document.getElementById('screen');
    const picture = canvas.getContext('2d', {alpha: false});
    const stage = document.getElementById('stage');
    const status = document.getElementById('status');
    const overlay = document.getElementById('overlay');
    const messages = document.getElementById('messages');

    const progress = {state: 'loading', filesArrived: 0, filesTotal: 0, frames: 0, music: {played: 0, silent: 0}};
    window.quillbright = progress;
    const written = [];  // the program's lines on standard error

    // The picture at the largest whole factor of device pixels that fits.
    function fit() {
        const ratio = window.devicePixelRatio || 1;
        const factor = Math.max(1, Math.floor(Math.min(stage.clientWidth * ratio / WIDTH,
                                                       stage.clientHeight * ratio / HEIGHT)));
        canvas.style.width = `${WIDTH * factor / ratio}px`;
        canvas.style.height = `${HEIGHT * factor / ratio}px`;
    }
    window.addEventListener('resize', fit);
    document.addEventListener('fullscreenchange', fit);
    fit();
    document.getElementById('fullscreen').addEventListener('click', () => {
        if (document.fullscreenElement)
            document.exitFullscreen();
        else
            stage.requestFullscreen();
    });

    function showStatus() {
        if (progress.state === 'ended')
            status.textContent = 'The intro has ended.';
        else if (progress.filesArrived < progress.filesTotal)
            status.textContent = `Loading files: ${progress.filesArrived} of ${progress.filesTotal}`;
        else
            status.textContent = progress.state === 'running' ? '' : 'Loading…';
    }

    // The lines over the picture, which stays as it was last drawn.
    function showLines(lines) {
        messages.textContent = lines.join('\n');
        messages.hidden = false;
    }

    function fail(text) {
        progress.state = 'ended';
        showStatus();
        showLines([text]);
    }

    async function fetchBytes(path) {
        const response = await fetch(path);
        if (!response.ok)
            throw new Error(`${path}: ${response.status} ${response.statusText}`);
        return new Uint8Array(await response.arrayBuffer());
    }

    // A file of the data set into the program's file system.
    function putFile(program, path, bytes) {
        const slash = path.lastIndexOf('/');
        if (slash > 0)
            program.FS.mkdirTree(path.slice(0, slash));
        // The file system keeps the fetched bytes as they are, uncopied.
        program.FS.writeFile(path, bytes, {canOwn: true});
    }

    // The data set's files after the first ones: fetched in order, two at
    // once, each put in place (or known missing) as it settles. Taking in a
    // response costs the page's thread time; with more at once, several big
    // ones land between two frames on a slow processor and hold a frame back.
    const FETCHES_AT_ONCE = 2;
    const stream = {program: null, all: [], queue: [], requested: new Set(), settled: new Set(), running: 0,
                    started: false};

    // The data set's files that path names: the file, or those in the directory.
    function filesOf(path) {
        return stream.all.filter(file => file === path || file.startsWith(`${path}/`));
    }

    function want(paths, first) {
        const files = paths.flatMap(filesOf).filter(file => !stream.requested.has(file));
        if (first)
            stream.queue.unshift(...files);
        else
            stream.queue.push(...files);
        pump();
    }

    function pump() {
        while (stream.started && progress.state !== 'ended' && stream.running < FETCHES_AT_ONCE
               && stream.queue.length > 0) {
            const file = stream.queue.shift();
            if (stream.requested.has(file))
                continue;
            stream.requested.add(file);
            stream.running += 1;
            fetchBytes(`data/${file}`)
                .then(bytes => {
                    if (progress.state !== 'ended')
                        putFile(stream.program, file, bytes);
                }, () => {})  // a file the server lacks stays out
                .then(() => {
                    stream.settled.add(file);
                    stream.running -= 1;
                    progress.filesArrived += 1;
                    showStatus();
                    pump();
                });
        }
    }

    // The program's order, then everything else the data set holds.
    function streamFiles(paths) {
        want(paths, false);
        want(stream.all, false);
    }

    function fileSettled(path) {
        const files = filesOf(path);
        if (files.every(file => stream.settled.has(file)))
            return true;
        want([path], true);
        return false;
    }

    // The audio context and its worklet, or null where the browser has none.
    async function openMusic() {
        if (!window.AudioContext || !window.AudioWorkletNode)
            return null;
        const context = new AudioContext({sampleRate: MUSIC_RATE, latencyHint: 'playback'});
        await context.audioWorklet.addModule('music-worklet.js');
        const node = new AudioWorkletNode(context, 'quillbright-music',
                                          {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1]});
        node.connect(context.destination);
        return {context, node};
    }

    function started(context) {
        if (context.state === 'running')
            return Promise.resolve(true);
        return new Promise(resolve => {
            context.addEventListener('statechange', () => resolve(context.state === 'running'));
            setTimeout(() => resolve(context.state === 'running'), AUDIO_START_MS);
        });
    }

    function click() {
        progress.state = 'waiting';
        overlay.hidden = false;
        return new Promise(resolve => document.getElementById('start').addEventListener('click', () => {
            overlay.hidden = true;
            resolve();
        }, {once: true}));
    }

    // Feeds the worklet from the program: a buffer for each it has taken.
    function feedMusic(program, music) {
        const send = () => {
            if (progress.state === 'ended')
                return;
            const at = program._quillbright_music();
            const samples = program.HEAP8.slice(at, at + MUSIC_BUFFER);
            music.node.port.postMessage(samples, [samples.buffer]);
        };
        music.node.port.onmessage = event => {
            progress.music = event.data;
            send();
        };
        for (let i = 0; i < MUSIC_AHEAD; ++i)
            send();
    }

    function ended(code) {
        progress.state = 'ended';
        showStatus();
        showLines(written.length > 0 ? written : [`The program ended with status ${code}.`]);
    }

    function loadScript(source) {
        return new Promise((resolve, reject) => {
            const script = document.createElement('script');
            script.src = source;
            script.onload = resolve;
            script.onerror = () => reject(new Error(`${source} did not load`));
            document.head.append(script);
        });
    }

    async function run() {
        // The program, the manifest with the first screen's files, and the
        // sound all load at once.
        const firstFiles = fetchBytes('data/manifest.json').then(async bytes => {
            const manifest = JSON.parse(new TextDecoder().decode(bytes));
            progress.filesTotal = manifest.files.length;
            showStatus();
            const files = await Promise.all(manifest.first.map(
                path => fetchBytes(`data/${path}`).then(bytes => ({path, bytes}), () => ({path, bytes: null}))));
            progress.filesArrived += files.length;
            return {manifest, files};
        });
        const sound = openMusic().catch(error => {
            console.log(`No music: ${error.message}`);
            return null;
        });
        await loadScript('quillbright.js');
        const program = await createQuillbright({
            print: text => console.log(text),
            printErr: text => {
                written.push(text);
                console.error(text);
            },
            showFrame: (rgba, width, height) => {
                const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
                picture.putImageData(new ImageData(pixels, width, height), 0, 0);
                progress.frames += 1;
                canvas.dispatchEvent(new Event('frame'));
                if (!stream.started) {
                    stream.started = true;
                    pump();
                }
            },
            streamFiles,
            fileSettled,
            showEnd: ended,
            // An exit of the program (start-up failed, an assertion).
            quit: (code, thrown) => {
                ended(code);
                throw thrown;
            },
            onAbort: what => fail(`The program stopped: ${what}`),
        });
        const {manifest, files} = await firstFiles;
        stream.program = program;
        stream.all = manifest.files;
        for (const {path, bytes} of files) {
            if (bytes !== null)
                putFile(program, path, bytes);
            stream.requested.add(path);
            stream.settled.add(path);
        }
        const music = await sound;
        if (music !== null && !await started(music.context)) {
            await click();
            await music.context.resume();
        }
        progress.state = 'running';
        showStatus();
        program.callMain([]);
        if (music !== null && progress.state !== 'ended')
            feedMusic(program, music);
    }

    run().catch(error => fail(`The page could not start the intro: ${error.message}`));
})();
