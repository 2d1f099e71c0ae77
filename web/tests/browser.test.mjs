// SPDX-License-Identifier: MIT
// The served page in headless Chromium (Debian's chromium, driven by
// puppeteer-core), a fresh profile per run: it loads with no request
// leaving the site, LISTEN's first screen shows, a key changes it, and sound
// samples come after a key; INSTALL's button puts the second diskette in.
// Prints how long a person waits for the first screen. Without Chromium the
// tests are skipped, saying so.
//
//   node --test web/tests/browser.test.mjs
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test, before, after } from "node:test";
import { fileURLToPath } from "node:url";
import { make_decoder, decode_screen, row_text } from "../lib/screen.mjs";
import { serve } from "../tools/serve.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.join(here, "..", "..");
const site = process.env.QUAVOX_WEB_DIR ?? path.join(root, "build-web");
const material = process.env.QUAVOX_WEB_TESTS_DIR ?? path.join(root, "build-web-tests");
const chromium = process.env.QUAVOX_CHROMIUM ?? "/usr/bin/chromium";

function missing() {
    if (!fs.existsSync(chromium)) return `no Chromium at ${chromium} (scripts/install-deps.sh web installs Debian's chromium)`;
    if (!fs.existsSync(path.join(here, "..", "node_modules", "puppeteer-core"))) return "the npm packages are not installed (scripts/install-deps.sh web)";
    if (!fs.existsSync(path.join(site, "bundles", "listen.jsdos"))) return `the web site is not built (make web): ${site}`;
    if (!fs.existsSync(path.join(material, "glyphs.json"))) return `the glyph table is not made (make web): ${material}`;
    return "";
}
const why = missing();
if (why && process.env.QUAVOX_REQUIRE_WEB_TESTS && fs.existsSync(chromium)) throw new Error(why);
if (why) console.log(`browser tests skipped: ${why}`);

let browser = null;
let server = null;
let url = "";
let profile = "";

before(async () => {
    if (why) return;
    const { default: puppeteer } = await import("puppeteer-core");
    ({ server, url } = await serve(site));
    profile = fs.mkdtempSync(path.join(os.tmpdir(), "quavox-chromium-"));
    browser = await puppeteer.launch({
        executablePath: chromium,
        headless: true,
        userDataDir: profile,
        // Root in a container has no sandbox to give; the autoplay rule of a
        // person's browser stays (sound after the first key).
        args: ["--no-sandbox", "--no-first-run", "--no-default-browser-check", "--disable-gpu"],
    });
});

after(async () => {
    if (browser) await browser.close();
    if (server) server.close();
    if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

// A page on the site that refuses, and records, every request elsewhere.
async function open_page(query) {
    const page = await browser.newPage();
    const outside = [];
    await page.setRequestInterception(true);
    page.on("request", (request) => {
        const target = request.url();
        if (target.startsWith(url) || target.startsWith("data:") || target.startsWith("blob:")) {
            request.continue();
        } else {
            outside.push(target);
            request.abort();
        }
    });
    // The player plays through an AudioWorklet that the engine's worker
    // feeds directly; an analyser beside whatever reaches the speakers
    // hears what a person would.
    await page.evaluateOnNewDocument(() => {
        const connect = AudioNode.prototype.connect;
        window.quavox_audio = { analysers: [], heard: 0, loud: 0 };
        AudioNode.prototype.connect = function (target, ...rest) {
            if (target instanceof AudioDestinationNode) {
                const analyser = this.context.createAnalyser();
                analyser.fftSize = 2048;
                connect.call(this, analyser);
                window.quavox_audio.analysers.push(analyser);
            }
            return connect.call(this, target, ...rest);
        };
        const buffer = new Float32Array(2048);
        setInterval(() => {
            for (const analyser of window.quavox_audio.analysers) {
                if (analyser.context.state !== "running") continue;
                analyser.getFloatTimeDomainData(buffer);
                window.quavox_audio.heard += 1;
                for (const x of buffer) if (Math.abs(x) > 0.02) window.quavox_audio.loud += 1;
            }
        }, 40);
    });
    const opened = Date.now();
    await page.goto(url + query, { waitUntil: "load" });
    return { page, outside, opened };
}

// The text screen the player shows, through the engine's own screenshot.
async function screen_of(page, decoder) {
    const rgb = await page.evaluate(async () => {
        const ci = window.quavox && window.quavox.ci;
        if (!ci) return null;
        let image;
        try {
            image = await ci.screenshot();
        } catch {
            return null;  // the engine has drawn no frame yet: the caller asks again
        }
        if (image.width !== 640 || image.height !== 400) return null;
        const out = new Uint8Array(640 * 400 * 3);
        for (let i = 0, j = 0; i < image.data.length; i += 4, j += 3) {
            out[j] = image.data[i];
            out[j + 1] = image.data[i + 1];
            out[j + 2] = image.data[i + 2];
        }
        let text = "";
        for (let i = 0; i < out.length; i += 0x8000) text += String.fromCharCode(...out.subarray(i, i + 0x8000));
        return btoa(text);
    });
    return rgb ? decode_screen(decoder, Buffer.from(rgb, "base64")) : null;
}

// A key held long enough for the emulator's next frame to see it down.
async function press(page, key) {
    await page.keyboard.down(key);
    await new Promise((resolve) => setTimeout(resolve, 100));
    await page.keyboard.up(key);
}

async function wait_for_screen(page, decoder, check, timeout_ms) {
    const end = Date.now() + timeout_ms;
    while (Date.now() < end) {
        const screen = await screen_of(page, decoder);
        if (screen && check(screen)) return screen;
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return null;
}

test("the page offers the three bundles and loads nothing from elsewhere", { skip: why || false }, async () => {
    const { page, outside } = await open_page("");
    await page.waitForSelector("button.choice");
    const names = await page.$$eval("button.choice", (buttons) => buttons.map((b) => b.dataset.bundle));
    assert.deepEqual(names, ["listen", "volume", "install"]);
    const note = await page.$eval(".sound-note", (p) => p.textContent);
    assert.match(note, /first key or click/);
    await page.click('button.choice[data-bundle="listen"]');
    await page.waitForFunction(() => window.quavox && window.quavox.ci, { timeout: 20000 });
    await page.goto(url + "about.html", { waitUntil: "load" });
    assert.deepEqual(outside, []);
    await page.close();
});

test("LISTEN's first screen shows, a key changes it, sound follows a key", { skip: why || false }, async () => {
    const decoder = make_decoder(JSON.parse(fs.readFileSync(path.join(material, "glyphs.json"), "utf8")));
    const { page, outside, opened } = await open_page("?run=listen");
    // The chosen sound: its row in the box starts with '>'.
    const highlighted = (s) => s.findIndex((row) => row_text(row).includes("\xBA>"));
    // The first screen whole: the totals under the list and a sound chosen.
    const first = await wait_for_screen(page, decoder, (s) => row_text(s[18]).includes("sound files,") && highlighted(s) > 0, 20000);
    const shown_ms = Date.now() - opened;
    assert.ok(first, "LISTEN's first screen never showed");
    console.log(`first screen of LISTEN shown ${shown_ms} ms after the page was opened`);
    assert.match(row_text(first[0]), /QUAVOX AUDIO FILE LISTEN UTILITY/);
    const row_before = highlighted(first);
    assert.ok(row_before > 0, "no sound is highlighted");

    await page.click("#dos canvas");  // focus, and the click browsers want before sound
    await press(page, "ArrowDown");
    const moved = await wait_for_screen(page, decoder, (s) => highlighted(s) === row_before + 1, 20000);
    assert.ok(moved, `the down arrow did not move the highlight:\n${(await screen_of(page, decoder)).map(row_text).join("\n")}`);

    await press(page, "Enter");
    // Until the sound is heard, within a bound a loaded machine keeps to.
    await page
        .waitForFunction(() => window.quavox_audio.loud > 2048 && window.quavox_audio.heard > 10, { timeout: 15000, polling: 100 })
        .catch(() => {});
    const audio = await page.evaluate(() => ({
        analysers: window.quavox_audio.analysers.length,
        state: window.quavox_audio.analysers.map((a) => a.context.state).join(),
        heard: window.quavox_audio.heard,
        loud: window.quavox_audio.loud,
    }));
    assert.ok(audio.analysers > 0, "the player never sent sound to the speakers");
    assert.ok(audio.heard > 10, `the audio never ran after the click and keys (${audio.state})`);
    assert.ok(audio.loud > 2048, `the sound played was not heard (${audio.loud} samples above the floor)`);
    assert.deepEqual(outside, []);
    await page.close();
});

test("INSTALL's Next diskette button puts the second image in drive A:", { skip: why || false }, async () => {
    const decoder = make_decoder(JSON.parse(fs.readFileSync(path.join(material, "glyphs.json"), "utf8")));
    const { page, outside, opened } = await open_page("?run=install");
    const text = (s) => s.map(row_text).join("\n");
    const last_rows = (s) => s.map(row_text).filter((r) => r.trim() !== "").slice(-2).join("\n");
    let typed_on = "";
    // A prompt on a screen other than the one keys were last typed on (the
    // installer drops keys typed ahead), then the keys.
    async function answer(prompt, keys) {
        const asked = await wait_for_screen(page, decoder, (s) => text(s) !== typed_on && last_rows(s).includes(prompt), 20000);
        assert.ok(asked, `no prompt "${prompt}" came:\n${text((await screen_of(page, decoder)) ?? [])}`);
        await new Promise((resolve) => setTimeout(resolve, 200));
        typed_on = text(await screen_of(page, decoder));
        for (const key of keys) await press(page, key);
    }
    const first = await wait_for_screen(page, decoder, (s) => last_rows(s).includes("Destination path"), 20000);
    assert.ok(first, "INSTALL's first screen never showed");
    console.log(`first screen of INSTALL (on DOSBox-X) shown ${Date.now() - opened} ms after the page was opened`);
    await answer("Destination path [ C:\\QUAVOX ]:", []);
    await page.click("#dos canvas");
    await press(page, "Enter");
    await answer("press any key to continue", ["x"]);
    await answer("Please enter number [1,2,3]:", ["2", "Enter"]);
    await answer("Please enter number [1,2]:", ["1", "Enter"]);
    await answer("create one? [y/n]:", ["y"]);
    await answer("system? [y/n]:", ["y"]);
    await answer("label DISK1", ["Enter"]);
    await answer("label DISK2", []);
    const drive = () => page.$eval("#diskette-in", (e) => e.textContent);
    assert.equal(await drive(), "In drive A: DISK1.IMG (1 of 2)");
    assert.match(await page.$eval("#diskette-line", (e) => e.textContent), /next of the diskette images in drive A:/);
    await page.click("#next-diskette");
    assert.equal(await drive(), "In drive A: DISK2.IMG (2 of 2)");
    await press(page, "Enter");  // the PC's, not the button's again
    const done = await wait_for_screen(page, decoder, (s) => text(s).includes("Installation complete."), 20000);
    assert.ok(done, `the installation never ended:\n${text((await screen_of(page, decoder)) ?? [])}`);
    assert.doesNotMatch(text(done), /not found/);
    assert.equal(await drive(), "In drive A: DISK2.IMG (2 of 2)");
    // A file of the second diskette's, on C:.
    const sounds = await page.evaluate(async () => {
        const tree = await window.quavox.ci.fsTree();
        const at = (node, name) => (node && node.nodes ? node.nodes.find((n) => n.name === name) : null);
        const folder = at(at(at(tree, "EMPTY_C"), "QUAVOX"), "SOUNDS");
        return folder ? folder.nodes.map((n) => n.name) : [];
    });
    assert.ok(sounds.includes("SONG.QV2"), `C:\\QUAVOX\\SOUNDS holds ${sounds.join(" ")}`);
    assert.deepEqual(outside, []);
    await page.close();
});
