// A static file server for the site on 127.0.0.1, on a free port the system
// picks: what script/web serves, and what the browser suite and the web
// benchmark load the page from. Plain files with their types, nothing else:
// the site needs no special header.
//
//   node web/serve.mjs SITE      serves SITE and prints its address
//
// serve(root, {missing, held}) does the same from another script; a path
// listed in missing (relative to root, as "data/images/fonts.png") is
// answered 404, as from a server that lacks the file, and one that begins
// with a prefix listed in held is answered only once release() has been
// called, as over a slow link.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.json': 'application/json',
    '.wasm': 'application/wasm',
    '.png': 'image/png',
    '.txt': 'text/plain; charset=utf-8',
    '.dsc': 'text/plain; charset=utf-8',
    '.gz': 'application/gzip',
    '.xz': 'application/x-xz',
    '.bz2': 'application/x-bzip2',
};

export function serve(root, {missing = [], held = []} = {}) {
    const base = path.resolve(root);
    const absent = new Set(missing);
    let release;
    const released = new Promise(resolve => {
        release = resolve;
    });
    const server = http.createServer((request, response) => {
        let relative;
        try {
            relative = decodeURIComponent(new URL(request.url, 'http://host').pathname).replace(/^\/+/, '');
        } catch {
            relative = null;
        }
        if (relative === '' || relative?.endsWith('/'))
            relative += 'index.html';
        const file = relative === null ? null : path.resolve(base, relative);
        if (file === null || !file.startsWith(base + path.sep) || absent.has(relative)
            || !fs.statSync(file, {throwIfNoEntry: false})?.isFile()) {
            response.writeHead(404, {'Content-Type': 'text/plain'});
            response.end('not found\n');
            return;
        }
        const send = () => {
            response.writeHead(200, {'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream',
                                     'Content-Length': fs.statSync(file).size});
            fs.createReadStream(file).pipe(response);
        };
        if (held.some(prefix => relative.startsWith(prefix)))
            released.then(send);
        else
            send();
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(0, '127.0.0.1', () => resolve({server, url: `http://127.0.0.1:${server.address().port}/`, release}));
    });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    const root = path.resolve(process.argv[2] ?? '.');
    const {url} = await serve(root);
    console.log(`Serving ${root} at ${url} (Ctrl-C ends it)`);
}
