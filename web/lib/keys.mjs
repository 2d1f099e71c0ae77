// SPDX-License-Identifier: MIT
// The emulator's key codes (those of its keyboard layer), by name, and the
// keys that type a character of a US keyboard.
export const k_keys = {
    esc: 256, enter: 257, tab: 258, backspace: 259, insert: 260, delete: 261,
    right: 262, left: 263, down: 264, up: 265, pgup: 266, pgdn: 267, home: 268, end: 269,
    f1: 290, f2: 291, f3: 292, f4: 293, f5: 294, f6: 295, f7: 296, f8: 297, f9: 298, f10: 299,
    kp_minus: 333, kp_plus: 334, shift: 340, ctrl: 341, alt: 342, space: 32,
};

const k_plain = "`1234567890-=[]\\;',./";
const k_shifted = "~!@#$%^&*()_+{}|:\"<>?";

// The codes pressed together for one character, or null for one no key types.
export function keys_for_char(ch) {
    if (ch === "\r" || ch === "\n") return [k_keys.enter];
    if (ch === " ") return [k_keys.space];
    if (/[a-z0-9]/.test(ch)) return [ch.toUpperCase().charCodeAt(0)];
    if (/[A-Z]/.test(ch)) return [k_keys.shift, ch.charCodeAt(0)];
    if (k_plain.includes(ch)) return [ch.charCodeAt(0)];
    const at = k_shifted.indexOf(ch);
    if (at >= 0) return [k_keys.shift, k_plain.charCodeAt(at)];
    return null;
}
