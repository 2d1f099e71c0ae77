// SPDX-License-Identifier: MIT
// Runs a bundle in the emulator under Node for the web tests (tests/web/),
// following a script of steps, one a line, and printing what they ask for:
//
//   wait_text MS TEXT   until the screen shows TEXT (else "error ...")
//   settle MS           until the screen has not changed for MS
//   changed MS          until the screen is another than the one keys were
//                       last pressed or typed on (else "error ..."): what
//                       they did shows
//   key NAME...         keys pressed together and let go (names of keys.mjs)
//   type TEXT           characters typed one after another (\r is Enter)
//   when MS TEXT        until the two lowest rows with text show TEXT on a
//                       screen other than the one keys were last typed on:
//                       a prompt to answer, as programs that drop keys
//                       typed ahead want
//   screen LABEL        "screen LABEL", 25 rows of 80 cells "CCfb" in hex
//                       (character, foreground, background; "----" unread)
//   sound MS LABEL      the sound of the next MS: "sound LABEL samples=...
//                       rate=... active_ms=... freq_hz=... peak=..."
//   files DIR           "file NAME HEX" for each file under DIR of the
//                       emulator's tree (a drive's folder), NAME from DIR
//   stdout              "stdout HEX" of DOS's output so far
//   diskette            the next diskette image in A:, as the page's
//                       button puts it in
//
//   node run-bundle.mjs --bundle B.jsdos --glyphs glyphs.json --script S [--extract DIR]
// --extract writes the bundle's files (not its .jsdos/) to DIR first. The
// engine, and the event that changes the diskette, are the page's: those of
// the bundle's entry in bundles.json beside it, where there is one.
//   node run-bundle.mjs --glyphs glyphs.json --as-drawn SCREEN
// prints a screen of that form (another machine's) as the glyph table reads
// it once the emulator draws it, so that look-alike cells compare equal.
import fs from "node:fs";
import path from "node:path";
import { parseArgs } from "node:util";
import { read_zip } from "../lib/zip.mjs";
import { k_keys, keys_for_char } from "../lib/keys.mjs";
import { make_decoder, decode_screen, decode_cell, draw_cell, row_text } from "../lib/screen.mjs";
import { start_bundle, wait_for, sleep } from "../lib/node_dos.mjs";

const { values: opts } = parseArgs({
    options: {
        bundle: { type: "string" }, glyphs: { type: "string" }, script: { type: "string" },
        extract: { type: "string" }, "as-drawn": { type: "string" },
    },
});
// Written at once: a pipe's pending output is lost at process.exit(). Once
// anything prints through process.stdout (the engine logs each event sent
// to it), Node makes the pipe non-blocking: a full one is waited on.
const k_pause = new Int32Array(new SharedArrayBuffer(4));
function say(line) {
    const bytes = Buffer.from(line + "\n");
    for (let at = 0; at < bytes.length;) {
        try {
            at += fs.writeSync(1, bytes, at);
        } catch (error) {
            if (error.code !== "EAGAIN") throw error;
            Atomics.wait(k_pause, 0, 0, 5);
        }
    }
}
const hex2 = (n) => n.toString(16).padStart(2, "0");
const cell_text = (c) => (c.ch < 0 ? "----" : hex2(c.ch) + c.fg.toString(16) + c.bg.toString(16));
const decoder = make_decoder(JSON.parse(fs.readFileSync(opts.glyphs, "utf8")));

if (opts["as-drawn"]) {
    const [label, ...rows] = fs.readFileSync(opts["as-drawn"], "latin1").split("\n").filter((l) => l !== "");
    say(label);
    for (const row of rows) {
        const cells = [];
        for (let i = 0; i + 4 <= row.length; i += 4) {
            const pixels = draw_cell(decoder, parseInt(row.slice(i, i + 2), 16), parseInt(row[i + 2], 16), parseInt(row[i + 3], 16));
            cells.push(cell_text(decode_cell(decoder, pixels)));
        }
        say(cells.join(""));
    }
    process.exit(0);
}
const bundle = fs.readFileSync(opts.bundle);
if (opts.extract) {
    for (const entry of read_zip(bundle)) {
        if (entry.name.startsWith(".jsdos/")) continue;
        const to = path.join(opts.extract, entry.name);
        // A file's folder may have no entry of its own (the images' DISKETTE/).
        fs.mkdirSync(entry.name.endsWith("/") ? to : path.dirname(to), { recursive: true });
        if (!entry.name.endsWith("/")) fs.writeFileSync(to, entry.data);
    }
}
const steps = fs.readFileSync(opts.script, "latin1").split("\n").filter((l) => l.trim() !== "");
const list_path = path.join(path.dirname(opts.bundle), "bundles.json");
const entry = (fs.existsSync(list_path) ? JSON.parse(fs.readFileSync(list_path, "utf8")) : [])
    .find((b) => `${b.name}.jsdos` === path.basename(opts.bundle)) ?? {};

const run = await start_bundle(bundle, entry.backend ?? "dosbox");
say(`ready ${run.ready_ms}`);
const screen = () => (run.frame ? decode_screen(decoder, run.frame) : null);
const screen_text = (s) => s.map(row_text).join("\n");

function press(codes) {
    run.ci.simulateKeyPress(...codes);
}

function sound_report(chunks, rate) {
    const all = new Float32Array(chunks.reduce((n, c) => n + c.length, 0));
    let at = 0;
    for (const c of chunks) {
        all.set(c, at);
        at += c.length;
    }
    let peak = 0;
    for (const x of all) peak = Math.max(peak, Math.abs(x));
    // What counts as sound: above a fiftieth of full scale.
    const floor = 0.02;
    let first = -1;
    let last = -1;
    for (let i = 0; i < all.length; ++i) {
        if (Math.abs(all[i]) > floor) {
            if (first < 0) first = i;
            last = i;
        }
    }
    let crossings = 0;
    let side = 0;
    for (let i = first; first >= 0 && i <= last; ++i) {
        const now = all[i] > floor / 2 ? 1 : all[i] < -floor / 2 ? -1 : side;
        if (side !== 0 && now !== side) crossings += 1;
        side = now;
    }
    const active_s = first < 0 ? 0 : (last - first + 1) / rate;
    const freq = active_s > 0 ? crossings / 2 / active_s : 0;
    return `samples=${all.length} rate=${rate} active_ms=${(active_s * 1000).toFixed(1)} freq_hz=${freq.toFixed(1)} peak=${peak.toFixed(3)}`;
}

async function list_tree(dir) {
    const lines = [];
    async function walk(node, prefix) {
        for (const child of node.nodes ?? []) {
            const name = prefix + child.name;
            if (child.nodes) await walk(child, name + "/");
            else lines.push(name);
        }
    }
    let node = await run.ci.fsTree();
    for (const part of dir.split("/").filter(Boolean)) {
        node = (node.nodes ?? []).find((n) => n.name === part);
        if (!node) return lines;
    }
    await walk(node, "");
    return lines;
}

// [name, hex of bytes] for each file under dir.
async function read_files(dir) {
    const out = [];
    for (const name of await list_tree(dir)) out.push([name, Buffer.from(await run.ci.fsReadFile(`${dir}/${name}`)).toString("hex")]);
    return out;
}

// Until the screen has not changed for quiet_ms (10 s at most).
async function settle(quiet_ms) {
    let last = "";
    let since = Date.now();
    await wait_for(() => {
        const now = run.frame ? screen_text(screen()) : "";
        if (now !== last) {
            last = now;
            since = Date.now();
        }
        return Date.now() - since >= quiet_ms;
    }, 10000);
}

let failed = false;
let typed_on = "";  // the screen when keys were last pressed or typed
for (const line of steps) {
    const [command, ...rest] = line.split(" ");
    const arg = rest.join(" ");
    if (command === "wait_text") {
        const [ms, ...words] = rest;
        const text = words.join(" ");
        const found = await wait_for(() => screen() && screen_text(screen()).includes(text), Number(ms));
        if (!found) {
            say(`error the screen never showed "${text}"; it shows:`);
            if (run.frame) for (const r of screen()) say(`error |${row_text(r)}|`);
            failed = true;
            break;
        }
        say(`shown ${Date.now() - run.started}`);
    } else if (command === "settle") {
        await settle(Number(arg));
    } else if (command === "key") {
        typed_on = run.frame ? screen_text(screen()) : "";
        press(rest.map((name) => k_keys[name] ?? keys_for_char(name)[0]));
    } else if (command === "changed") {
        if (!(await wait_for(() => run.frame && screen_text(screen()) !== typed_on, Number(arg)))) {
            say(`error the screen did not change after the keys; it shows:`);
            if (run.frame) for (const r of screen()) say(`error |${row_text(r)}|`);
            failed = true;
            break;
        }
    } else if (command === "when") {
        const [ms, ...words] = rest;
        const text = words.join(" ");
        const asked = () => {
            if (!run.frame) return false;
            const now = screen();
            const rows = now.map(row_text).filter((r) => r.trim() !== "");
            return screen_text(now) !== typed_on && rows.slice(-2).join("\n").includes(text);
        };
        if (!(await wait_for(asked, Number(ms)))) {
            say(`error no prompt "${text}" came; the screen shows:`);
            if (run.frame) for (const r of screen()) say(`error |${row_text(r)}|`);
            failed = true;
            break;
        }
        await settle(100);
    } else if (command === "type") {
        const text = arg.replace(/\\r/g, "\r");
        typed_on = run.frame ? screen_text(screen()) : "";
        for (const ch of text) {
            const codes = keys_for_char(ch);
            if (!codes) throw new Error(`no key types ${JSON.stringify(ch)}`);
            press(codes);
            await sleep(40);
        }
    } else if (command === "screen") {
        say(`screen ${arg}`);
        for (const r of screen()) say(r.map(cell_text).join(""));
    } else if (command === "sound") {
        const [ms, label] = rest;
        const from = run.samples.length;
        await sleep(Number(ms));
        say(`sound ${label} ${sound_report(run.samples.slice(from), run.ci.soundFrequency())}`);
    } else if (command === "files") {
        for (const [name, hex] of await read_files(arg)) say(`file ${name} ${hex}`);
    } else if (command === "diskette") {
        if (!entry.next_diskette) {
            say(`error this bundle has no diskette to change to (${opts.bundle})`);
            failed = true;
            break;
        }
        run.ci.sendBackendEvent({ type: "wc-trigger-event", event: entry.next_diskette.event });
    } else if (command === "stdout") {
        say(`stdout ${Buffer.from(run.stdout, "latin1").toString("hex")}`);
    } else {
        say(`error no such step: ${command}`);
        failed = true;
        break;
    }
}
say("end");
// The engine's own exit can trap in its WebAssembly; nothing is left to keep.
process.exit(failed ? 1 : 0);
