// SPDX-License-Identifier: MIT
// The zip files that bundles are: written deflated, with a fixed date so the
// same inputs make the same bytes; read back by the tests.
import zlib from "node:zlib";

const k_dos_date = ((2000 - 1980) << 9) | (1 << 5) | 1;  // 2000-01-01, 00:00

// entries: [{name, data}] with names in '/', a folder as "NAME/" with no data.
export function make_zip(entries) {
    const parts = [];
    const central = [];
    let offset = 0;
    for (const entry of entries) {
        const name = Buffer.from(entry.name, "utf8");
        const data = entry.data ? Buffer.from(entry.data) : Buffer.alloc(0);
        const packed = data.length ? zlib.deflateRawSync(data, { level: 9 }) : data;
        const method = data.length ? 8 : 0;
        const crc = zlib.crc32(data) >>> 0;
        const local = Buffer.alloc(30);
        local.writeUInt32LE(0x04034b50, 0);
        local.writeUInt16LE(20, 4);
        local.writeUInt16LE(0, 6);
        local.writeUInt16LE(method, 8);
        local.writeUInt16LE(0, 10);
        local.writeUInt16LE(k_dos_date, 12);
        local.writeUInt32LE(crc, 14);
        local.writeUInt32LE(packed.length, 18);
        local.writeUInt32LE(data.length, 22);
        local.writeUInt16LE(name.length, 26);
        local.writeUInt16LE(0, 28);
        const head = Buffer.alloc(46);
        head.writeUInt32LE(0x02014b50, 0);
        head.writeUInt16LE(20, 4);
        head.writeUInt16LE(20, 6);
        local.copy(head, 8, 6, 30);  // the fields both headers share
        head.writeUInt32LE(entry.name.endsWith("/") ? 0x10 : 0, 38);
        head.writeUInt32LE(offset, 42);
        central.push(Buffer.concat([head, name]));
        parts.push(local, name, packed);
        offset += local.length + name.length + packed.length;
    }
    const directory = Buffer.concat(central);
    const end = Buffer.alloc(22);
    end.writeUInt32LE(0x06054b50, 0);
    end.writeUInt16LE(entries.length, 8);
    end.writeUInt16LE(entries.length, 10);
    end.writeUInt32LE(directory.length, 12);
    end.writeUInt32LE(offset, 16);
    return Buffer.concat([...parts, directory, end]);
}

// [{name, data}] of a zip written as above (no zip64, no data descriptors).
export function read_zip(bytes) {
    const buffer = Buffer.from(bytes);
    const end = buffer.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
    if (end < 0) throw new Error("not a zip file");
    const count = buffer.readUInt16LE(end + 10);
    let at = buffer.readUInt32LE(end + 16);
    const entries = [];
    for (let i = 0; i < count; ++i) {
        const method = buffer.readUInt16LE(at + 10);
        const packed_size = buffer.readUInt32LE(at + 20);
        const name_size = buffer.readUInt16LE(at + 28);
        const extra_size = buffer.readUInt16LE(at + 30);
        const comment_size = buffer.readUInt16LE(at + 32);
        const local = buffer.readUInt32LE(at + 42);
        const name = buffer.toString("utf8", at + 46, at + 46 + name_size);
        const data_at = local + 30 + buffer.readUInt16LE(local + 26) + buffer.readUInt16LE(local + 28);
        const packed = buffer.subarray(data_at, data_at + packed_size);
        entries.push({ name, data: method === 8 ? zlib.inflateRawSync(packed) : Buffer.from(packed) });
        at += 46 + name_size + extra_size + comment_size;
    }
    return entries;
}
