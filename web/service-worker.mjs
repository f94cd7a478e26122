// Writes the site's service worker: web/site/sw.js with the build's list of
// files written in (every file of the site but the worker itself, sorted,
// with its size and SHA-256) and the build's name, a hash of that list. The
// same files give the same worker, byte for byte; any change to any file
// gives another, which the browser installs as a new build.
//
//   node web/service-worker.mjs SITE      writes SITE/sw.js
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const template = path.join(path.dirname(fileURLToPath(import.meta.url)), 'site/sw.js');
const WORKER = 'sw.js';

// The site's files below folder, relative to it with '/', sorted as bytes.
function filesBelow(folder, prefix = '') {
    return fs.readdirSync(folder, {withFileTypes: true}).flatMap(entry => {
        const relative = prefix + entry.name;
        if (entry.isDirectory())
            return filesBelow(path.join(folder, entry.name), `${relative}/`);
        return entry.isFile() ? [relative] : [];
    });
}

export function buildFiles(site) {
    return filesBelow(site).filter(file => file !== WORKER)
        .sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)))
        .map(file => {
            const bytes = fs.readFileSync(path.join(site, file));
            return [file, bytes.length, crypto.createHash('sha256').update(bytes).digest('hex')];
        });
}

export function writeServiceWorker(site) {
    const files = buildFiles(site);
    const version = crypto.createHash('sha256').update(files.map(([file, , digest]) => `${digest}  ${file}\n`).join(''))
        .digest('hex');
    const line = 'const BUILD = {version: \'\', files: []};';
    const source = fs.readFileSync(template, 'utf8');
    if (!source.includes(line))
        throw new Error(`${template}: no line "${line}" to write the build into`);
    const build = `const BUILD = {version: '${version}', files: [\n${
        files.map(entry => `    ${JSON.stringify(entry)},\n`).join('')}]};`;
    const out = path.join(site, WORKER);
    const text = source.replace(line, build);
    if (!fs.existsSync(out) || fs.readFileSync(out, 'utf8') !== text)
        fs.writeFileSync(out, text);
    return version;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    if (process.argv.length !== 3) {
        console.error('usage: node web/service-worker.mjs SITE');
        process.exit(2);
    }
    writeServiceWorker(process.argv[2]);
}
