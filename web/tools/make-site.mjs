// SPDX-License-Identifier: MIT
// make web: the static site in build-web/ (the page, the player and engine
// served from the site itself, the bundles made from the DOS build), and
// the web tests' material in build-web-tests/ (the calibration bundle and
// the glyph table learnt from it). Prints what a first load fetches.
//
//   node web/tools/make-site.mjs --dos-bin build/dos/bin --dos-test-bin build/dos/test-programs --samples build/samples
import fs from "node:fs";
import path from "node:path";
import { parseArgs } from "node:util";
import { fileURLToPath } from "node:url";
import { make_bundles, site_list } from "../lib/bundles.mjs";
import { learn_glyphs } from "../lib/screen.mjs";
import { start_bundle, wait_for } from "../lib/node_dos.mjs";

const web = path.join(path.dirname(fileURLToPath(import.meta.url)), "..");
const { values: opts } = parseArgs({
    options: {
        root: { type: "string", default: path.join(web, "..") },
        "dos-bin": { type: "string" },
        "dos-test-bin": { type: "string" },
        samples: { type: "string" },
        out: { type: "string" },
        "tests-out": { type: "string" },
    },
});
const root = path.resolve(opts.root);
const dos_bin = path.resolve(opts["dos-bin"] ?? path.join(root, "build", "dos", "bin"));
const dos_test_bin = path.resolve(opts["dos-test-bin"] ?? path.join(root, "build", "dos", "test-programs"));
const samples = path.resolve(opts.samples ?? path.join(root, "build", "samples"));
const out = path.resolve(opts.out ?? path.join(root, "build-web"));
const tests_out = path.resolve(opts["tests-out"] ?? path.join(root, "build-web-tests"));

function fail(message) {
    console.error(`make-site: ${message}`);
    process.exit(1);
}
for (const [what, where] of [["the DOS programs (make build, with the DOS build's tools)", path.join(dos_bin, "LISTEN.EXE")],
                             ["the calibration program (make build)", path.join(dos_test_bin, "GLYPHS.EXE")],
                             ["the demo sounds (make build)", path.join(samples, "sounds")],
                             ["the demo distribution (make build)", path.join(samples, "distribution", "DISK1")],
                             ["the npm packages (npm ci in web/)", path.join(web, "node_modules", "js-dos", "dist", "js-dos.js")]]) {
    if (!fs.existsSync(where)) fail(`${what} is missing: ${where}`);
}

const node_modules = path.join(web, "node_modules");
const engine_dir = path.join(node_modules, "emulators", "dist");
const player_dir = path.join(node_modules, "js-dos", "dist");
// What the player fetches, from the site: its script and style, and the
// engine with the zip library it reads bundles with; the engine is DOSBox
// or DOSBox-X in WebAssembly, whichever the bundle runs on.
const k_player_files = ["js-dos.js", "js-dos.css"];
const k_engine_common = ["emulators.js", "wlibzip.js", "wlibzip.wasm"];
const k_backend_files = { dosbox: ["wdosbox.js", "wdosbox.wasm"], dosboxX: ["wdosbox-x.js", "wdosbox-x.wasm"] };
const engine_files = (backend) => [...k_engine_common, ...k_backend_files[backend]];
const k_engine_files = [...k_engine_common, ...Object.values(k_backend_files).flat()];
// Fetched only when a person opens the player's file browser.
const k_player_extras = ["file-explorer.js", "file-explorer.css", "fileexplorer_actions.woff", "fileexplorer_sprites.png"];

fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(path.join(out, "emulators"), { recursive: true });
fs.mkdirSync(path.join(out, "bundles"), { recursive: true });
fs.mkdirSync(tests_out, { recursive: true });

const copy = (from, to) => fs.copyFileSync(from, path.join(out, to));
for (const name of fs.readdirSync(path.join(web, "site"))) copy(path.join(web, "site", name), name);
for (const name of k_player_files) copy(path.join(player_dir, name), name);
for (const name of k_engine_files) copy(path.join(engine_dir, name), `emulators/${name}`);
for (const name of k_player_extras) copy(path.join(player_dir, "emulators", name), `emulators/${name}`);
// The emulator's licence beside it, and ours for the rest.
copy(path.join(node_modules, "emulators", "LICENSE"), "emulators/LICENSE");
copy(path.join(root, "LICENSE"), "LICENSE.txt");

const bundles = make_bundles({
    dos_bin,
    dos_test_bin,
    sounds_dir: path.join(samples, "sounds"),
    distribution_dir: path.join(samples, "distribution"),
    images_dir: path.join(samples, "images"),
});
const list = site_list(bundles);
for (const b of list) fs.writeFileSync(path.join(out, "bundles", `${b.name}.jsdos`), bundles[b.name].zip);
fs.writeFileSync(path.join(out, "bundles", "bundles.json"), JSON.stringify(list, null, 2) + "\n");
fs.writeFileSync(path.join(tests_out, "glyphs.jsdos"), bundles.glyphs.zip);

// The glyph table: the calibration screen as each engine the site uses
// draws it, which must be one table for the tests to read all bundles.
let table = null;
for (const backend of new Set(list.map((b) => b.backend ?? "dosbox"))) {
    const run = await start_bundle(bundles.glyphs.for_backend(backend), backend);
    const learnt = await wait_for(() => run.frame && learn_glyphs(run.frame), 10000);
    await run.ci.exit();
    if (!learnt) fail(`the calibration screen never showed (GLYPHS.EXE in ${backend})`);
    if (table && JSON.stringify(learnt) !== JSON.stringify(table)) fail(`${backend} draws the calibration screen otherwise than DOSBox: the web tests' glyph table would not read it`);
    table = learnt;
}
fs.writeFileSync(path.join(tests_out, "glyphs.json"), JSON.stringify(table) + "\n");

// The size of a first load: the page, the player, the engine and a bundle.
const size = (name) => fs.statSync(path.join(out, name)).size;
const page = ["index.html", "page.js", "style.css"].reduce((sum, n) => sum + size(n), 0);
const engine = (backend) => [...k_player_files, ...engine_files(backend).map((n) => `emulators/${n}`)].reduce((sum, n) => sum + size(n), 0);
const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KB`;
console.log(`build-web/: page ${kb(page)}; first load with each bundle:`);
for (const b of list) {
    const backend = b.backend ?? "dosbox";
    const bundle = size(`bundles/${b.name}.jsdos`);
    console.log(`  ${b.name.padEnd(8)} player and engine (${backend}) ${kb(engine(backend)).padStart(7)}, bundle ${kb(bundle).padStart(7)}, in all ${kb(page + engine(backend) + bundle)}`);
}
if (!bundles.install.images) console.log("  (the diskettes are folders: the install bundle has the first diskette only)");
process.exit(0);
