// SPDX-License-Identifier: MIT
// A bundle run in the emulator under Node (dosboxNode), with its last frame,
// DOS output and sound samples kept for whoever reads them.
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
export const k_emulators_dist = path.join(here, "..", "node_modules", "emulators", "dist");

let emulators = null;
function load_emulators() {
    if (emulators) return emulators;
    // The package declares a global rather than exporting.
    createRequire(import.meta.url)(path.join(k_emulators_dist, "emulators.js"));
    emulators = globalThis.emulators;
    emulators.pathPrefix = k_emulators_dist + "/";
    return emulators;
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// backend: the site's name of the engine, "dosbox" or "dosboxX".
export async function start_bundle(zip, backend = "dosbox") {
    const started = Date.now();
    const ci = await load_emulators()[`${backend}Node`](new Uint8Array(zip));
    const run = {
        ci,
        frame: null,
        frames: 0,
        stdout: "",
        samples: [],  // Float32Array chunks as they came, at ci.soundFrequency()
        sample_count: 0,
        started,
        ready_ms: Date.now() - started,
    };
    ci.events().onFrame((rgb, rgba) => {
        if (rgb) {
            run.frame = rgb;
        } else if (rgba) {
            const out = new Uint8Array((rgba.length / 4) * 3);
            for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
                out[j] = rgba[i];
                out[j + 1] = rgba[i + 1];
                out[j + 2] = rgba[i + 2];
            }
            run.frame = out;
        }
        run.frames += 1;
    });
    ci.events().onStdout((text) => {
        run.stdout += text;
    });
    ci.events().onSoundPush((samples) => {
        run.samples.push(Float32Array.from(samples));
        run.sample_count += samples.length;
    });
    return run;
}

// Waits until check() gives something other than null/false, polling; the
// result, or null at the time-out.
export async function wait_for(check, timeout_ms, step_ms = 20) {
    const end = Date.now() + timeout_ms;
    for (;;) {
        const result = check();
        if (result) return result;
        if (Date.now() > end) return null;
        await sleep(step_ms);
    }
}
