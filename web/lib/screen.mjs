// SPDX-License-Identifier: MIT
// The text screen read back from the emulator's frames: a frame is 640x400
// RGB, 80x25 cells of 8x16 pixels. A glyph table, learnt from the
// calibration program's screen (tests/dos/programs/glyphs_main.cpp, the same
// lay-out), tells each character by its pixels and each colour by its RGB.
export const k_cols = 80;
export const k_rows = 25;
export const k_cell_width = 8;
export const k_cell_height = 16;
const k_width = k_cols * k_cell_width;

function pixel(frame, x, y) {
    const at = (y * k_width + x) * 3;
    return (frame[at] << 16) | (frame[at + 1] << 8) | frame[at + 2];
}

// The RGB values of a cell's 128 pixels, row by row; row and col from 1.
function cell_pixels(frame, row, col) {
    const out = new Array(k_cell_width * k_cell_height);
    for (let y = 0; y < k_cell_height; ++y) {
        for (let x = 0; x < k_cell_width; ++x) {
            out[y * k_cell_width + x] = pixel(frame, (col - 1) * k_cell_width + x, (row - 1) * k_cell_height + y);
        }
    }
    return out;
}

// A mask as text: '#' where the pixel is the colour, '.' elsewhere.
function mask_of(pixels, colour) {
    return pixels.map((p) => (p === colour ? "#" : ".")).join("");
}

// The table from a frame of the calibration screen, or null when the frame
// does not show it (yet): its swatches must be 16 different colours.
export function learn_glyphs(frame) {
    const palette = [];
    for (let colour = 0; colour < 16; ++colour) palette.push(cell_pixels(frame, 6, 1 + colour)[0]);
    if (new Set(palette).size !== 16) return null;
    for (let colour = 0; colour < 8; ++colour) {
        if (cell_pixels(frame, 7, 1 + colour)[0] !== palette[colour]) return null;
    }
    const white = palette[15];
    const glyphs = [];
    for (let c = 0; c < 256; ++c) glyphs.push(mask_of(cell_pixels(frame, 1 + Math.floor(c / 64), 1 + (c % 64)), white));
    if (!glyphs[65].includes("#")) return null;  // an 'A' shows something
    return { palette, glyphs };
}

// DOSBox draws the cursor over scan lines 13 and 14 of its cell, in the
// cell's foreground colour, blinking.
const k_cursor_lines = [13, 14];
function without_cursor(pixels) {
    return pixels.filter((_, i) => !k_cursor_lines.includes(Math.floor(i / k_cell_width)));
}

function first_character_of(masks) {
    const by_mask = new Map();
    masks.forEach((mask, c) => {
        if (!by_mask.has(mask)) by_mask.set(mask, c);
    });
    return by_mask;
}

// Decoding: each mask to the first character that draws it, and the same
// without the cursor's lines for the cell the cursor is on.
export function make_decoder(table) {
    const cut = (mask) => without_cursor([...mask]).join("");
    return {
        table,
        by_mask: first_character_of(table.glyphs),
        by_mask_under_cursor: first_character_of(table.glyphs.map(cut)),
        index_of: new Map(table.palette.map((rgb, i) => [rgb, i])),
    };
}

const k_unread = { ch: -1, fg: 0, bg: 0 };

function decode_with(by_mask, index_of, pixels) {
    const colours = [...new Set(pixels)];
    const indices = colours.map((rgb) => index_of.get(rgb));
    if (indices.some((i) => i === undefined) || colours.length > 2) return k_unread;
    if (colours.length === 1) return { ch: 32, fg: 7, bg: indices[0] };
    const tries = [0, 1].map((i) => ({ ch: by_mask.get(mask_of(pixels, colours[i])), fg: indices[i], bg: indices[1 - i] }));
    const found = tries.filter((t) => t.ch !== undefined);
    if (found.length === 0) return k_unread;
    found.sort((a, b) => a.ch - b.ch || b.fg - a.fg);
    return found[0];
}

// One cell as {ch, fg, bg} (DOS colours), chosen the same way for every
// look-alike: a cell of one colour is a blank on it; of two, the lowest
// character code that either colour's mask draws. A cell the table cannot
// read is {ch: -1}; one read only without the cursor's lines has cursor set.
export function decode_cell(decoder, pixels) {
    const cell = decode_with(decoder.by_mask, decoder.index_of, pixels);
    if (cell.ch >= 0) return cell;
    const under = decode_with(decoder.by_mask_under_cursor, decoder.index_of, without_cursor(pixels));
    return under.ch >= 0 ? { ...under, cursor: true } : k_unread;
}

// The whole screen: rows of cells, row and col from 1 at [row-1][col-1].
export function decode_screen(decoder, frame) {
    const rows = [];
    for (let row = 1; row <= k_rows; ++row) {
        const cells = [];
        for (let col = 1; col <= k_cols; ++col) cells.push(decode_cell(decoder, cell_pixels(frame, row, col)));
        rows.push(cells);
    }
    return rows;
}

// The pixels a cell (ch, fg, bg) shows, as the emulator draws it, so that a
// screen from elsewhere (the host build's) is decoded the same way.
export function draw_cell(decoder, ch, fg, bg) {
    const mask = decoder.table.glyphs[ch & 0xff];
    const palette = decoder.table.palette;
    return [...mask].map((m) => (m === "#" ? palette[fg & 15] : palette[bg & 7]));
}

// Code page 437 text of a decoded row, '?' for a cell not read.
export function row_text(cells) {
    return cells.map((c) => (c.ch < 0 ? "?" : String.fromCharCode(c.ch))).join("");
}
