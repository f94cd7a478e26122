// A static file server for the site on 127.0.0.1, on a free port the system
// picks: what script/web serves, and what the browser suite and the web
// benchmark load the page from. Plain files with their types, nothing else:
// the site needs no special header.
//
//   node web/serve.mjs SITE      serves SITE and prints its address
//
// serve(root, options) does the same from another script, and can stand in
// for a poor server (paths relative to the site, as "data/images/fonts.png"):
//   base      the site's path on the server ("/games/quillbright/"); every
//             other path is answered 404
//   missing   paths answered 404, as from a server that lacks the file
//   held      path prefixes answered slowly until release() has been
//             called, as over a slow link: a byte every tenth of a second,
//             then the rest
//   faults    {path: {kind, times}}: the first `times` requests of path
//             (every one without times) fail: kind 'status' answers
//             `status` (500 unless given); 'cut' announces the whole length,
//             sends half the body and drops the connection; 'stall' never
//             answers; 'stall-body' sends half the body and then nothing
// It resolves to {server, url, release, requests, setRoot, close}: requests
// lists every path asked for, in order; setRoot serves another folder from
// then on (a new build at the same address); close stops answering and
// drops every open connection, as a network gone.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.wasm': 'application/wasm',
    '.png': 'image/png',
    '.txt': 'text/plain; charset=utf-8',
    '.dsc': 'text/plain; charset=utf-8',
    '.gz': 'application/gzip',
    '.xz': 'application/x-xz',
    '.bz2': 'application/x-bzip2',
};

export function serve(root, {base = '/', missing = [], held = [], faults = {}} = {}) {
    let top = path.resolve(root);
    const absent = new Set(missing);
    const failed = new Map();  // path -> requests failed so far
    const requests = [];
    const sockets = new Set();
    let release;
    const released = new Promise(resolve => {
        release = resolve;
    });
    const notFound = response => {
        response.writeHead(404, {'Content-Type': 'text/plain'});
        response.end('not found\n');
    };
    const server = http.createServer((request, response) => {
        let relative = null;
        try {
            const pathname = decodeURIComponent(new URL(request.url, 'http://host').pathname);
            if (pathname.startsWith(base))
                relative = pathname.slice(base.length);
            else if (`${pathname}/` === base)
                relative = '';
        } catch {
            relative = null;
        }
        if (relative === '' || relative?.endsWith('/'))
            relative += 'index.html';
        if (relative !== null)
            requests.push(relative);
        const file = relative === null ? null : path.resolve(top, relative);
        if (file === null || !file.startsWith(top + path.sep) || absent.has(relative)
            || !fs.statSync(file, {throwIfNoEntry: false})?.isFile()) {
            notFound(response);
            return;
        }
        const fault = faults[relative];
        const count = failed.get(relative) ?? 0;
        if (fault && count < (fault.times ?? Infinity)) {
            failed.set(relative, count + 1);
            const bytes = fs.readFileSync(file);
            const type = TYPES[path.extname(file)] ?? 'application/octet-stream';
            if (fault.kind === 'status') {
                const status = fault.status ?? 500;
                response.writeHead(status, {'Content-Type': 'text/plain'});
                response.end(`${http.STATUS_CODES[status]}\n`);
            } else if (fault.kind === 'cut' || fault.kind === 'stall-body') {
                response.writeHead(200, {'Content-Type': type, 'Content-Length': bytes.length});
                response.write(bytes.subarray(0, bytes.length >> 1), () => {
                    if (fault.kind === 'cut')
                        request.socket.destroy();
                });
            }
            // 'stall': no answer at all; the connection stays open until the
            // client gives up or the server closes.
            return;
        }
        const headers = {'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream',
                         'Content-Length': fs.statSync(file).size};
        if (!held.some(prefix => relative.startsWith(prefix))) {
            response.writeHead(200, headers);
            fs.createReadStream(file).pipe(response);
            return;
        }
        const bytes = fs.readFileSync(file);
        let sent = 0;
        response.writeHead(200, headers);
        const trickle = setInterval(() => {
            if (sent < bytes.length - 1)
                response.write(bytes.subarray(sent, ++sent));
        }, 100);
        response.on('close', () => clearInterval(trickle));
        released.then(() => {
            clearInterval(trickle);
            response.end(bytes.subarray(sent));
        });
    });
    server.on('connection', socket => {
        sockets.add(socket);
        socket.on('close', () => sockets.delete(socket));
    });
    const close = () => new Promise(resolve => {
        server.close(() => resolve());
        for (const socket of sockets)
            socket.destroy();
    });
    const setRoot = folder => {
        top = path.resolve(folder);
    };
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(0, '127.0.0.1', () => resolve({
            server, url: `http://127.0.0.1:${server.address().port}${base}`, release, requests, setRoot, close}));
    });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    const root = path.resolve(process.argv[2] ?? '.');
    const {url} = await serve(root);
    console.log(`Serving ${root} at ${url} (Ctrl-C ends it)`);
}
