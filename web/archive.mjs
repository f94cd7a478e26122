// Writes a folder as a zip archive that is the same bytes wherever and
// whenever it is made: the entries sorted by their path's bytes, files
// only (folders are implied by the paths), every file stored with mode 644
// and one date, deflated at level 9 (or stored where that is not smaller),
// no extra fields, no comment. The date is SOURCE_DATE_EPOCH's when set
// (seconds since 1970, UTC), else the one given; zip dates count in two
// seconds from 1980 and carry no time zone, so it is written as UTC.
//
//   node web/archive.mjs FOLDER OUT.zip PREFIX EPOCH
//     every file of FOLDER under PREFIX/ in OUT.zip, dated EPOCH unless
//     SOURCE_DATE_EPOCH is set
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

// CRC-32 as zip takes it (the polynomial 0xEDB88320, reflected).
const CRC_TABLE = Array.from({length: 256}, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k)
        c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
});

function crc32(bytes) {
    let c = 0xFFFFFFFF;
    for (const byte of bytes)
        c = CRC_TABLE[(c ^ byte) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
}

function filesBelow(folder, prefix = '') {
    return fs.readdirSync(folder, {withFileTypes: true}).flatMap(entry => {
        const relative = prefix + entry.name;
        if (entry.isDirectory())
            return filesBelow(path.join(folder, entry.name), `${relative}/`);
        if (!entry.isFile())
            throw new Error(`${path.join(folder, entry.name)}: neither a file nor a folder`);
        return [relative];
    });
}

// The MS-DOS date and time of a moment (seconds since 1970), as UTC.
function dosDate(epoch) {
    const date = new Date(Math.max(epoch, 315532800) * 1000);  // zip dates start in 1980
    return {
        time: (date.getUTCHours() << 11) | (date.getUTCMinutes() << 5) | (date.getUTCSeconds() >> 1),
        day: ((date.getUTCFullYear() - 1980) << 9) | ((date.getUTCMonth() + 1) << 5) | date.getUTCDate(),
    };
}

export function writeArchive(folder, out, prefix, epoch) {
    const {time, day} = dosDate(epoch);
    const names = filesBelow(folder).sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)));
    const parts = [];
    const central = [];
    let offset = 0;
    for (const name of names) {
        const bytes = fs.readFileSync(path.join(folder, name));
        const deflated = zlib.deflateRawSync(bytes, {level: 9});
        const stored = deflated.length >= bytes.length;
        const body = stored ? bytes : deflated;
        const file = Buffer.from(`${prefix}/${name}`, 'utf8');
        const crc = crc32(bytes);
        // The fields the local header and the central directory share, from
        // at on: version needed (2.0), flags (the name is UTF-8), method,
        // time, date, CRC, sizes, the name's length; the extra field's
        // length after them stays 0.
        const common = (header, at) => {
            [20, 0x0800, stored ? 0 : 8, time, day].forEach((value, i) => header.writeUInt16LE(value, at + 2 * i));
            [crc, body.length, bytes.length].forEach((value, i) => header.writeUInt32LE(value, at + 10 + 4 * i));
            header.writeUInt16LE(file.length, at + 22);
        };
        const local = Buffer.alloc(30);
        local.writeUInt32LE(0x04034B50, 0);
        common(local, 4);
        const entry = Buffer.alloc(46);
        entry.writeUInt32LE(0x02014B50, 0);
        entry.writeUInt16LE((3 << 8) | 20, 4);  // made on Unix, zip 2.0: the mode below counts
        common(entry, 6);
        entry.writeUInt32LE(((0o100644 << 16) >>> 0), 38);  // a regular file, rw-r--r--
        entry.writeUInt32LE(offset, 42);
        parts.push(local, file, body);
        central.push(entry, file);
        offset += local.length + file.length + body.length;
    }
    const directory = Buffer.concat(central);
    const end = Buffer.alloc(22);
    end.writeUInt32LE(0x06054B50, 0);
    end.writeUInt16LE(names.length, 8);
    end.writeUInt16LE(names.length, 10);
    end.writeUInt32LE(directory.length, 12);
    end.writeUInt32LE(offset, 16);
    if (offset > 0xFFFFFFFF || names.length > 0xFFFF)
        throw new Error(`${folder}: too large for a zip archive without its 64-bit extensions`);
    fs.writeFileSync(`${out}.new`, Buffer.concat([...parts, directory, end]));
    fs.renameSync(`${out}.new`, out);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    const [folder, out, prefix, given] = process.argv.slice(2);
    const fixed = process.env.SOURCE_DATE_EPOCH;
    const epoch = Number(fixed !== undefined && fixed !== '' ? fixed : given);
    if (process.argv.length !== 6 || !Number.isInteger(epoch)) {
        console.error('usage: node web/archive.mjs FOLDER OUT.zip PREFIX EPOCH (SOURCE_DATE_EPOCH, when set, '
                      + 'is a whole number of seconds)');
        process.exit(2);
    }
    writeArchive(folder, out, prefix, epoch);
}
