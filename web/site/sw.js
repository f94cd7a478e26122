// The site's service worker: keeps the whole site of one build, so that a
// later visit plays with the network off. The page registers it once every
// data file has arrived.
//
// BUILD, written in by script/web (web/service-worker.mjs), lists every file
// of the site with its size and SHA-256, and names the build by a hash of
// that list: a new build is a new worker. Installing fetches every file
// into a cache of the build's own (each checked against the list, so that
// a file of another build or a cut one never gets in) and fails whole if
// one cannot be had; the browser then keeps the worker it had. The new
// worker takes over once no page of the old one is open, and then deletes
// the old build's cache: a page is always served one build, never a mix.
//
// Requests for the site are answered from the cache; one the list does not
// name goes to the network.
'use strict';

const BUILD = {version: '', files: []};

const SCOPE = self.registration.scope;
const PREFIX = `quillbright ${SCOPE} `;
const CACHE = PREFIX + BUILD.version;
const TRIES = 3;
const AT_ONCE = 4;

const listed = new Map(BUILD.files.map(([file, size, digest]) => [new URL(file, SCOPE).href, {size, digest}]));

async function sha256(bytes) {
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return Array.from(digest, byte => byte.toString(16).padStart(2, '0')).join('');
}

// The build's file at url from the network, checked against the list.
async function fetchChecked(url, {size, digest}) {
    for (let tried = 1;; ++tried) {
        try {
            const response = await fetch(url, {cache: 'no-cache'});
            if (!response.ok)
                throw new Error(`${url}: ${response.status} ${response.statusText}`);
            const bytes = await response.arrayBuffer();
            if (bytes.byteLength !== size || await sha256(bytes) !== digest)
                throw new Error(`${url}: not this build's file`);
            const headers = {'Content-Length': String(size)};
            const type = response.headers.get('Content-Type');
            if (type !== null)
                headers['Content-Type'] = type;
            return new Response(bytes, {status: 200, headers});
        } catch (error) {
            if (tried === TRIES)
                throw error;
            await new Promise(resolve => setTimeout(resolve, 1000 * tried));
        }
    }
}

// Every file of the build into its cache; what an earlier, broken off
// install of the same build put there stays.
async function fill() {
    const cache = await caches.open(CACHE);
    const have = new Set((await cache.keys()).map(request => request.url));
    const queue = [...listed].filter(([url]) => !have.has(url));
    const worker = async () => {
        while (queue.length > 0) {
            const [url, entry] = queue.shift();
            await cache.put(url, await fetchChecked(url, entry));
        }
    };
    await Promise.all(Array.from({length: AT_ONCE}, worker));
}

self.addEventListener('install', event => event.waitUntil(fill()));

self.addEventListener('activate', event => event.waitUntil((async () => {
    for (const name of await caches.keys())
        if (name.startsWith(PREFIX) && name !== CACHE)
            await caches.delete(name);
})()));

async function answer(request, url) {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(url);
    if (hit !== undefined)
        return hit;
    // A file of this build that the browser let go: from the network, if it
    // is still this build's there.
    const entry = listed.get(url);
    if (entry === undefined)
        return fetch(request);
    try {
        return await fetchChecked(url, entry);
    } catch {
        return new Response('This file of the build is no longer to be had.\n',
                            {status: 503, statusText: 'Service Unavailable', headers: {'Content-Type': 'text/plain'}});
    }
}

self.addEventListener('fetch', event => {
    const {request} = event;
    const url = new URL(request.url);
    url.search = '';
    url.hash = '';
    if (request.method !== 'GET' || !url.href.startsWith(SCOPE))
        return;
    if (url.href.endsWith('/'))
        url.pathname += 'index.html';
    event.respondWith(answer(request, url.href));
});
