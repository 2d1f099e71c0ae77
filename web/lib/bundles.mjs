// SPDX-License-Identifier: MIT
// The bundles of the site: what each holds and how DOSBox starts it. A
// bundle is a zip: .jsdos/dosbox.conf and .jsdos/jsdos.json, and the files
// at its top, which the autoexec mounts as drives.
import fs from "node:fs";
import path from "node:path";
import { make_zip } from "./zip.mjs";

export const k_engine_version = "8.4.2";

// What a person is told about each on the page: a line and its keys.
export const k_bundles = [
    {
        name: "listen",
        title: "LISTEN on the demo sounds",
        line: "The resident driver QUAVOX.COM is loaded and LISTEN shows the demo sounds in C:\\QUAVOX\\SOUNDS.",
        keys: "Arrows and PgUp/PgDn choose, Enter plays, space stops, + and - set the volume, F1 another folder, F2 information, F3 loop, Esc quits.",
    },
    {
        name: "volume",
        title: "The volume slider",
        line: "VOLUME with no argument: the master level as a slider, with a tone to judge it by.",
        keys: "Up arrow +1, down arrow -1, Esc leaves with the level set.",
    },
    {
        name: "install",
        title: "Installing from the diskettes",
        line: "INSTALL from the demo diskette images in A: onto an empty C:, as a new owner of the card would.",
        keys: "Type the answers and press Enter. When the installer asks for the next diskette, press the Next diskette button under the screen, then Enter (Ctrl-F4, DOSBox's own key for it, does not reach the emulator in a browser).",
        // DOSBox-X, whose engine changes the image in A: on an event the
        // page can send; this DOSBox's engine takes no such event.
        backend: "dosboxX",
        next_diskette: {
            event: "hand_swapimg",
            line: "Next diskette: puts the next of the diskette images in drive A:, as DOSBox's Ctrl-F4 would; after the last comes the first again.",
        },
    },
];

// What a person is told where the build had no images (no mtools): the
// first diskette's folder alone is in A:, and no button changes it.
const k_first_diskette_only = {
    line: "INSTALL from the first demo diskette in A: onto an empty C: (this build made no diskette images).",
    keys: "Type the answers and press Enter. Only the first diskette is here: at the second's prompt press Enter, and the installer goes on without its files.",
};

// The emulated PC: a 386-class machine with a Sound Blaster 16 at its
// usual settings, which the driver finds through BLASTER. DOSBox-X is told
// to draw characters 8 dots wide, as DOSBox does, for the same 640x400
// screen and glyph table.
function dosbox_conf(autoexec, backend) {
    return [
        "[sdl]",
        "autolock=false",
        ...(backend === "dosboxX" ? ["[render]", "char9=false"] : []),
        "[dosbox]",
        "machine=svga_s3",
        "memsize=16",
        "[cpu]",
        "core=auto",
        "cputype=auto",
        "cycles=max",
        "[mixer]",
        "rate=44100",
        "[sblaster]",
        "sbtype=sb16",
        "sbbase=220",
        "irq=7",
        "dma=1",
        "hdma=5",
        "[speaker]",
        "pcspeaker=true",
        "[dos]",
        "keyboardlayout=auto",
        "[autoexec]",
        "@echo off",
        ...autoexec,
        "",
    ].join("\r\n");
}

function read_folder(folder, prefix) {
    const entries = [];
    for (const name of fs.readdirSync(folder).sort()) {
        const full = path.join(folder, name);
        if (fs.statSync(full).isDirectory()) {
            entries.push({ name: `${prefix}${name}/` }, ...read_folder(full, `${prefix}${name}/`));
        } else {
            entries.push({ name: prefix + name, data: fs.readFileSync(full) });
        }
    }
    return entries;
}

function file(name, host_path) {
    return { name, data: fs.readFileSync(host_path) };
}

function conf_entries(autoexec, backend = "dosbox") {
    return [
        { name: ".jsdos/" },
        { name: ".jsdos/dosbox.conf", data: Buffer.from(dosbox_conf(autoexec, backend)) },
        { name: ".jsdos/jsdos.json", data: Buffer.from(JSON.stringify({ version: k_engine_version })) },
    ];
}

// The diskettes: images where the build made them, all in A:'s list, which
// the mapper's image swap goes through in turn; else the folders, of which
// the first only is mounted.
function diskette_entries(inputs) {
    const images = inputs.images_dir && fs.existsSync(inputs.images_dir)
        ? fs.readdirSync(inputs.images_dir).filter((n) => /^DISK\d+\.IMG$/i.test(n)).sort()
        : [];
    if (images.length) {
        return {
            entries: images.map((n) => file(`DISKETTE/${n.toUpperCase()}`, path.join(inputs.images_dir, n))),
            mount: `imgmount a ${images.map((n) => `DISKETTE/${n.toUpperCase()}`).join(" ")} -t floppy`,
            images: images.map((n) => n.toUpperCase()),
        };
    }
    const disk1 = path.join(inputs.distribution_dir, "DISK1");
    const entries = [{ name: "DISKETTE/" }, ...read_folder(disk1, "DISKETTE/")];
    // The demo folders carry stand-ins for the driver files: on DOS the
    // installer copies the real ones.
    for (const driver of ["QUAVOX.COM", "QUAVOX.SYS"]) {
        const at = entries.findIndex((e) => e.name === `DISKETTE/${driver}`);
        if (at >= 0) entries[at] = file(`DISKETTE/${driver}`, path.join(inputs.dos_bin, driver));
    }
    return { entries, mount: "mount a DISKETTE -t floppy", images: null };
}

function bundle_entry(name) {
    return k_bundles.find((b) => b.name === name);
}

// The list the page offers (bundles.json), for the bundles as made: the
// installer with the names of the images its button goes through, or,
// without images, with the first diskette alone on the usual engine.
export function site_list(made) {
    return k_bundles.map((b) => {
        if (b.name !== "install") return b;
        if (made.install.images) return { ...b, next_diskette: { ...b.next_diskette, images: made.install.images } };
        const { backend, next_diskette, ...rest } = b;
        return { ...rest, ...k_first_diskette_only };
    });
}

// inputs: {dos_bin, dos_test_bin, sounds_dir, distribution_dir, images_dir}. Returns
// {name: {zip, images}} for the site, and the calibration bundle (glyphs:
// {zip, for_backend(backend)}).
export function make_bundles(inputs) {
    const bin = (name) => file(`QUAVOX/${name}`, path.join(inputs.dos_bin, name));
    const programs = [{ name: "QUAVOX/" }, bin("QUAVOX.COM"), bin("LISTEN.EXE"), bin("VOLUME.EXE")];
    const sounds = [{ name: "QUAVOX/SOUNDS/" }, ...read_folder(inputs.sounds_dir, "QUAVOX/SOUNDS/")];
    const start = ["mount c .", "c:", "cd \\QUAVOX", "QUAVOX"];
    const out = {};
    out.listen = { zip: make_zip([...conf_entries([...start, "LISTEN C:\\QUAVOX\\SOUNDS"]), ...programs, ...sounds]) };
    out.volume = { zip: make_zip([...conf_entries([...start, "VOLUME"]), ...programs]) };

    const diskettes = diskette_entries(inputs);
    const on_diskette = diskettes.entries.some((e) => e.name === "DISKETTE/INSTALL.EXE") || diskettes.images !== null;
    const installer = on_diskette ? [] : [{ name: "TOOLS/" }, file("TOOLS/INSTALL.EXE", path.join(inputs.dos_bin, "INSTALL.EXE"))];
    const install_autoexec = [
        diskettes.mount,
        "mount c EMPTY_C",
        ...(on_diskette ? [] : ["mount d TOOLS"]),
        "a:",
        on_diskette ? "INSTALL" : "d:INSTALL",
    ];
    const backend = diskettes.images ? bundle_entry("install").backend : "dosbox";
    // images: the names of the images in A:'s list, in order; null for folders.
    out.install = {
        zip: make_zip([...conf_entries(install_autoexec, backend), ...diskettes.entries, { name: "EMPTY_C/" }, ...installer]),
        images: diskettes.images,
    };
    // The calibration screen, made for whichever engine is to draw it.
    const glyphs = (backend) => make_zip([...conf_entries(["mount c .", "c:", "GLYPHS"], backend), file("GLYPHS.EXE", path.join(inputs.dos_test_bin, "GLYPHS.EXE"))]);
    out.glyphs = { zip: glyphs("dosbox"), for_backend: glyphs };
    return out;
}
