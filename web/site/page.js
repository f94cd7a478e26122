// The intro's page: loads the program (quillbright.js and .wasm) and its
// data, shows the window surface on the canvas, plays the music through an
// audio worklet, and shows the program's end. The program, its first files
// and the sound load side by side, so that the first picture comes soon.
//
// Files: every fetch has a bound. A response that stops (no byte for
// STALL_MS), a 5xx answer, a broken connection or a body shorter than it
// announced is tried again, FETCH_TRIES times in all with growing pauses;
// a file that still fails, or that the server does not have, goes into the
// program's file system as a file that cannot be read, so that the program
// reports it ("cannot load") where it reports an unreadable file, and the
// page adds why (the server's answer) to the program's lines.
//
// Data: data/manifest.json lists the files the first screen reads (fetched
// before the program starts) and every file of the data set. The rest
// streams in once the first picture is shown, two files at a time, in the
// order the program gives (streamFiles: the files its screens read, as they
// read them), then whatever else the data set holds. The program decodes a
// file or lists a directory only once fileSettled says it is all there (or
// has failed), and a path it asks for early is fetched next. Once every
// file is in, the service worker (sw.js) is registered: it keeps the whole
// site for visits without the network.
//
// Sound: the program renders its music at 22050 Hz, signed 8-bit; an audio
// context at that rate plays it through the worklet (music-worklet.js),
// which asks for the next buffer whenever it has taken one, through a gain
// (the volume and mute controls, remembered in local storage). Where the
// browser holds sound back until the user acts, a click (a tap) on the
// overlay starts picture and music together. The first picture never waits
// for the sound: until the sound has started the picture holds (the
// program's ticks stand still), and a sound that has not started after
// SOUND_WAIT_MS is given up, said so, and the intro plays on without music.
// While the page is hidden, both stand still and then go on together.
//
// Picture: the canvas covers whole device pixels (its place and size are
// lengths that are whole device pixels at the page's scale), and the
// picture is drawn into it block by block, without blending: at the largest
// whole factor that fits on a desktop, as large as fits on a touch screen
// (blocks then differ by one device pixel).
//
// window.quillbright tells how far the page has come (state, files, frames,
// music, sound), for the curious and for the tests; each picture shown is
// also a "frame" event on the canvas.
'use strict';

(() => {
    const WIDTH = 704;
    const HEIGHT = 480;
    // The program's audio format: 22050 Hz, buffers of 2048 samples.
    const MUSIC_RATE = 22050;
    const MUSIC_BUFFER = 2048;
    // Buffers of music queued ahead in the worklet: about 0.28 s.
    const MUSIC_AHEAD = 3;
    // How long a new audio context may take to start by itself before the
    // page asks for a click, where the browser does not say whether it may.
    const AUDIO_START_MS = 300;
    // How long the sound may take to start once allowed (Firefox's takes
    // up to two seconds) before the intro goes on without it.
    const SOUND_WAIT_MS = 5000;
    const FETCH_TRIES = 4;
    const RETRY_MS = 500;  // the first pause between tries; each next one doubles
    const STALL_MS = 5000;
    // Taking in a response costs the page's thread time; with more at once,
    // several big ones land between two frames on a slow processor and hold
    // a picture back.
    const FETCHES_AT_ONCE = 2;
    const SETTINGS = 'quillbright.sound';

    // The program and the manifest with the first screen's files, asked for
    // before anything else (the page's own setting up holds its thread for
    // a while); the wasm is compiled as soon as it is there.
    const loads = {code: fetchFile('quillbright.js'),
                   wasm: fetchFile('quillbright.wasm').then(bytes => WebAssembly.compile(bytes)),
                   listed: fetchFile('data/manifest.json').then(bytes => JSON.parse(new TextDecoder().decode(bytes)))};
    loads.wasm.catch(() => {});  // reported when the program is made


    const player = document.getElementById('player');
    const stage = document.getElementById('stage');
    const screen = document.getElementById('screen');
    const picture = document.getElementById('picture');
    const status = document.getElementById('status');
    const overlay = document.getElementById('overlay');
    const start = document.getElementById('start');
    const messages = document.getElementById('messages');
    const muteButton = document.getElementById('mute');
    const volumeControl = document.getElementById('volume');
    const fullscreenButton = document.getElementById('fullscreen');
    const shown = screen.getContext('2d', {alpha: false});
    const drawn = picture.getContext('2d', {alpha: false, willReadFrequently: true});

    const progress = {state: 'loading', filesArrived: 0, filesTotal: 0, frames: 0, music: {played: 0, silent: 0},
                      sound: 'starting'};
    window.quillbright = progress;
    const written = [];  // the program's lines on standard error
    const failures = [];  // the page's lines on files that could not be had
    let notice = '';

    // --- the status line and the messages ----------------------------------

    function showStatus() {
        let text;
        if (progress.state === 'ended')
            text = 'The intro has ended.';
        else if (progress.filesArrived < progress.filesTotal)
            text = `Loading files: ${progress.filesArrived} of ${progress.filesTotal}`;
        else
            text = progress.state === 'running' ? '' : 'Loading…';
        status.textContent = [text, notice].filter(part => part !== '').join(' · ');
    }

    function say(text) {
        notice = text;
        showStatus();
    }

    // The lines over the picture, which stays as it was last drawn.
    function showLines(lines) {
        messages.textContent = lines.join('\n');
        messages.hidden = false;
    }

    function fail(text) {
        progress.state = 'ended';
        overlay.hidden = true;
        showStatus();
        showLines([text, ...failures]);
    }

    // --- fetching -----------------------------------------------------------

    class FetchFailure extends Error {
        constructor(reason, transient) {
            super(reason);
            this.transient = transient;
        }
    }

    const pause = ms => new Promise(resolve => setTimeout(resolve, ms));

    // One try: the body's bytes, or a FetchFailure saying why not.
    async function fetchOnce(url) {
        const controller = new AbortController();
        let timer = 0;
        let stalled = false;
        const watch = () => {
            clearTimeout(timer);
            timer = setTimeout(() => {
                stalled = true;
                controller.abort();
            }, STALL_MS);
        };
        const seconds = `${STALL_MS / 1000} s`;
        try {
            watch();
            let response;
            try {
                response = await fetch(url, {signal: controller.signal});
            } catch {
                throw new FetchFailure(stalled ? `no answer came for ${seconds}` : 'the network failed', true);
            }
            if (!response.ok) {
                const transient = response.status >= 500 || response.status === 408 || response.status === 429;
                throw new FetchFailure(`the server answered ${response.status} ${response.statusText}`.trim(),
                                       transient);
            }
            // A host's compression announces the compressed length.
            const announced = response.headers.get('Content-Encoding')
                ? NaN : Number(response.headers.get('Content-Length') ?? NaN);
            const of = Number.isFinite(announced) ? ` of ${announced}` : '';
            const chunks = [];
            let length = 0;
            const reader = response.body.getReader();
            for (;;) {
                watch();
                let chunk;
                try {
                    chunk = await reader.read();
                } catch {
                    throw new FetchFailure(stalled ? `nothing more came for ${seconds} after ${length}${of} bytes`
                                                   : `the connection broke after ${length}${of} bytes`, true);
                }
                if (chunk.done)
                    break;
                chunks.push(chunk.value);
                length += chunk.value.length;
            }
            if (Number.isFinite(announced) && length !== announced)
                throw new FetchFailure(`the connection broke after ${length}${of} bytes`, true);
            const bytes = new Uint8Array(length);
            let at = 0;
            for (const chunk of chunks) {
                bytes.set(chunk, at);
                at += chunk.length;
            }
            return bytes;
        } finally {
            clearTimeout(timer);
        }
    }

    // The bytes of url, tried again while the failure may pass; a
    // FetchFailure whose message names the file and why once it will not.
    async function fetchFile(url) {
        for (let tried = 1;; ++tried) {
            try {
                return await fetchOnce(url);
            } catch (failure) {
                if (!(failure instanceof FetchFailure))
                    throw failure;
                if (!failure.transient || tried === FETCH_TRIES) {
                    const tries = tried > 1 ? ` (${tried} tries)` : '';
                    throw new FetchFailure(`${url}: ${failure.message}${tries}`, false);
                }
            }
            await pause(RETRY_MS * 2 ** (tried - 1));
        }
    }

    // --- the program's file system ------------------------------------------

    // A file of the data set into the program's file system; null bytes for
    // one that could not be had: it is there, and cannot be read.
    function putFile(program, path, bytes) {
        const slash = path.lastIndexOf('/');
        if (slash > 0)
            program.FS.mkdirTree(path.slice(0, slash));
        // The file system keeps the fetched bytes as they are, uncopied.
        program.FS.writeFile(path, bytes ?? new Uint8Array(0), {canOwn: true});
        if (bytes === null)
            program.FS.chmod(path, 0);
    }

    function failed(failure) {
        failures.push(failure.message);
        say(failure.message);
    }

    // The data set's files after the first ones: fetched in order, each put
    // in place as it settles.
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
            fetchFile(`data/${file}`)
                .catch(failure => {
                    failed(failure);
                    return null;
                })
                .then(bytes => {
                    if (progress.state !== 'ended')
                        putFile(stream.program, file, bytes);
                    stream.settled.add(file);
                    stream.running -= 1;
                    arrived();
                    pump();
                });
        }
    }

    function arrived() {
        progress.filesArrived += 1;
        showStatus();
        // A site that could not give every file is not kept.
        if (progress.filesArrived === progress.filesTotal && failures.length === 0 && 'serviceWorker' in navigator)
            navigator.serviceWorker.register('sw.js').catch(() => {});  // the site then needs the network each time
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

    // --- the picture ----------------------------------------------------------

    // The smallest CSS length that is a whole number of device pixels at
    // the page's scale; lengths on its grid are laid out and shown exactly.
    function grid(ratio) {
        for (let css = 1; css <= 64; ++css) {
            const device = ratio * css;
            if (Math.abs(device - Math.round(device)) < 1e-6)
                return {css, device: Math.round(device)};
        }
        return {css: 1 / ratio, device: 1};
    }

    const place = {x: 0, y: 0, width: 0, height: 0};
    let ratioWatch = null;

    function fit() {
        const ratio = window.devicePixelRatio || 1;
        const {css, device} = grid(ratio);
        const box = stage.getBoundingClientRect();
        const left = Math.ceil(box.left / css);
        const top = Math.ceil(box.top / css);
        const across = Math.max(0, Math.floor(box.right / css) - left);
        const down = Math.max(0, Math.floor(box.bottom / css) - top);
        Object.assign(screen.style, {left: `${left * css}px`, top: `${top * css}px`, width: `${across * css}px`,
                                     height: `${down * css}px`});
        screen.width = across * device;
        screen.height = down * device;
        const fits = Math.min(screen.width / WIDTH, screen.height / HEIGHT);
        const scale = matchMedia('(pointer: coarse)').matches || fits < 1 ? fits : Math.floor(fits);
        place.width = Math.floor(WIDTH * scale);
        place.height = Math.floor(HEIGHT * scale);
        place.x = (screen.width - place.width) >> 1;
        place.y = (screen.height - place.height) >> 1;
        shown.fillStyle = '#000';
        shown.fillRect(0, 0, screen.width, screen.height);
        draw();
        // A new scale (zoom, another screen) comes without a resize.
        ratioWatch?.removeEventListener('change', fit);
        ratioWatch = matchMedia(`(resolution: ${ratio}dppx)`);
        ratioWatch.addEventListener('change', fit);
    }

    function draw() {
        shown.imageSmoothingEnabled = false;
        shown.drawImage(picture, 0, 0, WIDTH, HEIGHT, place.x, place.y, place.width, place.height);
    }

    window.addEventListener('resize', fit);
    document.addEventListener('fullscreenchange', fit);
    new ResizeObserver(fit).observe(stage);
    fit();

    function showFrame(program, rgba, width, height) {
        const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
        drawn.putImageData(new ImageData(pixels, width, height), 0, 0);
        draw();
        progress.frames += 1;
        screen.dispatchEvent(new Event('frame'));
        if (!stream.started) {
            stream.started = true;
            pump();
            holds.program = program;
            holds.apply();
        }
    }

    // --- holding the ticks ------------------------------------------------------

    // Why the ticks stand still: the sound is starting, the page is hidden.
    // They are held only once the first picture is shown.
    const holds = {program: null, reasons: new Set(), held: false,
                   apply() {
                       const held = this.reasons.size > 0;
                       if (this.program !== null && held !== this.held && progress.state === 'running') {
                           this.held = held;
                           this.program._quillbright_hold(held ? 1 : 0);
                       }
                   },
                   set(reason, on) {
                       if (on)
                           this.reasons.add(reason);
                       else
                           this.reasons.delete(reason);
                       this.apply();
                   }};

    // --- sound ------------------------------------------------------------------

    function loadSettings() {
        try {
            const saved = JSON.parse(localStorage.getItem(SETTINGS) ?? '{}');
            return {volume: Number.isInteger(saved.volume) && saved.volume >= 0 && saved.volume <= 100 ? saved.volume : 100,
                    muted: saved.muted === true};
        } catch {
            return {volume: 100, muted: false};  // storage blocked or garbled
        }
    }

    const settings = loadSettings();
    let music = null;

    function showSettings() {
        volumeControl.value = String(settings.volume);
        muteButton.textContent = settings.muted ? 'Unmute' : 'Mute';
        muteButton.setAttribute('aria-pressed', String(settings.muted));
        if (music !== null)
            applySettings(music.gain);
    }

    function applySettings(gain) {
        gain.gain.value = settings.muted ? 0 : settings.volume / 100;
    }

    function keepSettings() {
        showSettings();
        try {
            localStorage.setItem(SETTINGS, JSON.stringify(settings));
        } catch {
            // Not remembered where the browser keeps no storage for the page.
        }
    }

    muteButton.addEventListener('click', () => {
        settings.muted = !settings.muted;
        keepSettings();
    });
    volumeControl.addEventListener('input', () => {
        settings.volume = Number(volumeControl.value);
        keepSettings();
    });
    showSettings();

    // The audio context, its gain and, once its module has loaded, the
    // worklet; null where the browser has none.
    function openMusic() {
        if (!window.AudioContext || !window.AudioWorkletNode)
            return null;
        const context = new AudioContext({sampleRate: MUSIC_RATE, latencyHint: 'playback'});
        const gain = context.createGain();
        applySettings(gain);
        gain.connect(context.destination);
        const node = fetchFile('music-worklet.js').then(async bytes => {
            const source = URL.createObjectURL(new Blob([bytes], {type: 'text/javascript'}));
            try {
                await context.audioWorklet.addModule(source);
            } finally {
                URL.revokeObjectURL(source);
            }
            const node = new AudioWorkletNode(context, 'quillbright-music',
                                              {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1]});
            node.connect(gain);
            return node;
        });
        return {context, gain, node};
    }

    // Whether the context starts without a gesture.
    function startsAlone(context) {
        if (context.state === 'running')
            return Promise.resolve(true);
        // Firefox says so outright.
        const policy = navigator.getAutoplayPolicy?.('audiocontext');
        if (policy !== undefined)
            return Promise.resolve(policy === 'allowed');
        return new Promise(resolve => {
            context.addEventListener('statechange', () => resolve(context.state === 'running'));
            setTimeout(() => resolve(context.state === 'running'), AUDIO_START_MS);
        });
    }

    // Resolves once the context runs, or with false after ms.
    function running(context, ms) {
        return new Promise(resolve => {
            if (context.state === 'running') {
                resolve(true);
                return;
            }
            const check = () => {
                if (context.state === 'running') {
                    context.removeEventListener('statechange', check);
                    resolve(true);
                }
            };
            context.addEventListener('statechange', check);
            setTimeout(() => {
                context.removeEventListener('statechange', check);
                resolve(context.state === 'running');
            }, ms);
        });
    }

    function within(promise, ms) {
        return Promise.race([promise, pause(ms).then(() => null)]);
    }

    function click() {
        progress.state = 'waiting';
        start.textContent = matchMedia('(pointer: coarse)').matches ? 'Tap to start' : 'Click to start';
        overlay.hidden = false;
        return new Promise(resolve => start.addEventListener('click', () => {
            overlay.hidden = true;
            // Within the click: the user's gesture lets the sound start.
            music?.context.resume();
            resolve();
        }, {once: true}));
    }

    function noSound(why) {
        progress.sound = 'none';
        muteButton.disabled = true;
        volumeControl.disabled = true;
        say(why);
        music?.context.close().catch(() => {});
    }

    // The music once both the context and the worklet are there, then the
    // ticks go on; without them in time, the intro plays on silent.
    async function startMusic(program) {
        if (music === null) {
            noSound('No web audio here: playing silent');
            holds.set('sound', false);
            return;
        }
        const began = performance.now();
        let why = 'No sound output: playing silent';
        const node = await within(music.node.catch(error => {
            why = `No music: ${error.message}`;
            return null;
        }), SOUND_WAIT_MS);
        const started = node !== null && await running(music.context, SOUND_WAIT_MS - (performance.now() - began));
        if (progress.state === 'ended')
            return;
        if (!started) {
            noSound(why);
            holds.set('sound', false);
            return;
        }
        progress.sound = 'on';
        feedMusic(program, node);
        holds.set('sound', false);
        followPage();
    }

    // Feeds the worklet from the program: a buffer for each it has taken.
    function feedMusic(program, node) {
        const send = () => {
            if (progress.state === 'ended')
                return;
            const at = program._quillbright_music();
            const samples = program.HEAP8.slice(at, at + MUSIC_BUFFER);
            node.port.postMessage(samples, [samples.buffer]);
        };
        node.port.onmessage = event => {
            progress.music = event.data;
            send();
        };
        for (let i = 0; i < MUSIC_AHEAD; ++i)
            send();
    }

    // Hidden, picture and music stand still; shown again, they go on
    // together once the sound runs again.
    async function followPage() {
        if (document.hidden) {
            holds.set('hidden', true);
            if (progress.sound === 'on')
                music.context.suspend().catch(() => {});
            return;
        }
        if (progress.sound === 'on') {
            music.context.resume().catch(() => {});
            const resumed = await running(music.context, SOUND_WAIT_MS);
            if (document.hidden)
                return;
            if (!resumed && progress.sound === 'on')
                noSound('The sound stopped: playing on silent');
        }
        holds.set('hidden', false);
    }
    document.addEventListener('visibilitychange', followPage);

    // --- full screen ------------------------------------------------------------

    if (!document.fullscreenEnabled)
        fullscreenButton.hidden = true;
    fullscreenButton.addEventListener('click', () => {
        if (document.fullscreenElement)
            document.exitFullscreen().catch(() => {});
        else
            player.requestFullscreen().catch(() => {});
    });
    document.addEventListener('fullscreenchange', () => {
        fullscreenButton.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    });
    // Browsers leave full screen on Esc themselves; where one leaves it to
    // the page, the page does.
    document.addEventListener('keydown', event => {
        if (event.key === 'Escape' && document.fullscreenElement)
            document.exitFullscreen().catch(() => {});
    });

    // --- start ------------------------------------------------------------------

    function ended(code) {
        progress.state = 'ended';
        showStatus();
        showLines([...(written.length > 0 ? written : [`The program ended with status ${code}.`]), ...failures]);
    }

    // Runs the program's script, fetched as any other file.
    function runScript(bytes) {
        const script = document.createElement('script');
        script.textContent = new TextDecoder().decode(bytes);
        document.head.append(script);
        if (typeof createQuillbright !== 'function')
            throw new Error('quillbright.js did not define the program');
    }

    async function run() {
        const {code, wasm, listed} = loads;
        const firstFiles = listed.then(async manifest => {
            progress.filesTotal = manifest.files.length;
            showStatus();
            const files = await Promise.all(manifest.first.map(path => fetchFile(`data/${path}`).then(
                bytes => ({path, bytes}), failure => {
                    failed(failure);
                    return {path, bytes: null};
                }).finally(() => {
                    progress.filesArrived += 1;
                    showStatus();
                })));
            return {manifest, files};
        });
        // Making the audio context holds the page's thread for a while: once
        // the first files are on their way.
        await listed.catch(() => {});
        try {
            music = openMusic();
        } catch (error) {
            console.log(`No music: ${error.message}`);
            music = null;
        }
        runScript(await code);
        const program = await createQuillbright({
            print: text => console.log(text),
            printErr: text => {
                written.push(text);
                console.error(text);
            },
            instantiateWasm: (imports, receive) => {
                wasm.then(module => WebAssembly.instantiate(module, imports))
                    .then(instance => receive(instance),
                          error => fail(`The page could not start the intro: ${error.message}`));
                return {};
            },
            showFrame: (rgba, width, height) => showFrame(program, rgba, width, height),
            streamFiles,
            fileSettled,
            showEnd: ended,
            // An exit of the program (start-up failed, an assertion).
            quit: (status, thrown) => {
                ended(status);
                throw thrown;
            },
            onAbort: what => fail(`The program stopped: ${what}`),
        });
        const {manifest, files} = await firstFiles;
        stream.program = program;
        stream.all = manifest.files;
        for (const {path, bytes} of files) {
            putFile(program, path, bytes);
            stream.requested.add(path);
            stream.settled.add(path);
        }
        if (music !== null && !await startsAlone(music.context))
            await click();
        progress.state = 'running';
        showStatus();
        holds.set('sound', true);
        holds.set('hidden', document.hidden);
        const sound = startMusic(program);
        program.callMain([]);
        await sound;
    }

    run().catch(error => fail(`The page could not start the intro: ${error.message}`));
})();
