/*
 * Turns the bytes a terminal sends into the key values a DOS program reads, one key per call.
 * decode_key looks at the front of the buffer and reports in `used` how many bytes the key took;
 * the caller drops those and calls again. A `used` of 0 means that the bytes so far are an
 * unfinished sequence, to be tried again with more of them, or with `final` true when no more are
 * coming. Bytes that begin with Esc go through decode_escape to the CSI or SS3 decoder.
 */
#include "host/key_decoder.h"

#include <cstdlib>
#include <string>

#include "host/cp437.h"
#include "pc/keys.h"

namespace host {

namespace {

constexpr char k_esc = 0x1B;
constexpr int k_scan_shift_tab = 15;
constexpr int k_scan_f11 = 133;
constexpr int k_scan_f12 = 134;

DecodedKey one(size_t used, int key) {
    DecodedKey d;
    d.used = used;
    d.keys[0] = key;
    d.count = 1;
    return d;
}

// An extended key is two values, the marker and then the scan code, so both must reach the program
// in this order.
DecodedKey extended(size_t used, int scan) {
    DecodedKey d;
    d.used = used;
    d.keys[0] = pc::k_key_extended;
    d.keys[1] = scan;
    d.count = 2;
    return d;
}

// No key: with `used` 0 it asks for more bytes, with more than 0 it discards a sequence that has
// no DOS key.
DecodedKey nothing(size_t used) {
    DecodedKey d;
    d.used = used;
    return d;
}

// The final letter of a cursor or function key sequence, shared by CSI and SS3.
int scan_of_letter(char letter) {
    switch (letter) {
    case 'A': return pc::k_scan_up;
    case 'B': return pc::k_scan_down;
    case 'C': return pc::k_scan_right;
    case 'D': return pc::k_scan_left;
    case 'E': return pc::k_scan_center;
    case 'G': return pc::k_scan_center;
    case 'F': return pc::k_scan_end;
    case 'H': return pc::k_scan_home;
    case 'P': return pc::k_scan_f1;
    case 'Q': return pc::k_scan_f1 + 1;
    case 'R': return pc::k_scan_f1 + 2;
    case 'S': return pc::k_scan_f1 + 3;
    case 'Z': return k_scan_shift_tab;
    default: return 0;
    }
}

// A result of 0 means no key, so the caller swallows the whole sequence instead of typing its
// digits.
int scan_of_tilde(int code) {
    switch (code) {
    case 1: case 7: return pc::k_scan_home;
    case 2: return pc::k_scan_ins;
    case 3: return pc::k_scan_del;
    case 4: case 8: return pc::k_scan_end;
    case 5: return pc::k_scan_pgup;
    case 6: return pc::k_scan_pgdn;
    case 11: case 12: case 13: case 14: case 15: return pc::k_scan_f1 + (code - 11);
    // The codes skip 16, so F6 to F10 count from 17: 18 gives k_scan_f1 + 6, which is F7.
    case 17: case 18: case 19: case 20: case 21: return pc::k_scan_f1 + 5 + (code - 17);
    case 23: return k_scan_f11;
    case 24: return k_scan_f12;
    default: return 0;
    }
}

// ESC [ parameters intermediates final.
DecodedKey decode_csi(std::string_view bytes, bool final) {
    // The Linux console's F1 to F5: ESC [ [ A to E.
    if (bytes.size() >= 3 && bytes[2] == '[') {
        // Only the Esc is used up when nothing more is coming; the brackets are then decoded as
        // typed keys.
        if (bytes.size() < 4) return final ? one(1, pc::k_key_esc) : nothing(0);
        char letter = bytes[3];
        if (letter >= 'A' && letter <= 'E') return extended(4, pc::k_scan_f1 + (letter - 'A'));
        return nothing(4);
    }
    size_t i = 2;
    while (i < bytes.size() && uint8_t(bytes[i]) >= 0x20 && uint8_t(bytes[i]) <= 0x3F) ++i;
    if (i >= bytes.size()) return final ? one(1, pc::k_key_esc) : nothing(0);
    char last = bytes[i];
    if (uint8_t(last) < 0x40 || uint8_t(last) > 0x7E) return one(1, pc::k_key_esc);  // not a sequence after all
    size_t used = i + 1;
    if (last == '~') {
        // atoi stops at the first semicolon, so a modifier is dropped: "3;5" gives 3, plain Del.
        int code = std::atoi(std::string(bytes.substr(2, i - 2)).c_str());
        int scan = scan_of_tilde(code);
        return scan ? extended(used, scan) : nothing(used);
    }
    // Parameters before a letter are ignored: ESC [ 1 ; 5 C is plain Right, with all six bytes
    // used.
    int scan = scan_of_letter(last);
    return scan ? extended(used, scan) : nothing(used);
}

// ESC O final: cursor keys in application mode, F1 to F4, and the keypad
// in application keypad mode.
DecodedKey decode_ss3(std::string_view bytes, bool final) {
    size_t i = 2;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') ++i;  // old modifier digits
    if (i >= bytes.size()) return final ? one(1, pc::k_key_esc) : nothing(0);
    char last = bytes[i];
    size_t used = i + 1;
    // The keypad digits run from 'p' for 0 to 'y' for 9, so 'r' gives '2'.
    if (last >= 'p' && last <= 'y') return one(used, '0' + (last - 'p'));
    switch (last) {
    case 'M': return one(used, pc::k_key_enter);
    case 'j': return one(used, '*');
    case 'k': return one(used, '+');
    case 'm': return one(used, '-');
    case 'n': return one(used, '.');
    case 'o': return one(used, '/');
    default: break;
    }
    int scan = scan_of_letter(last);
    return scan ? extended(used, scan) : nothing(used);
}

DecodedKey decode_escape(std::string_view bytes, bool final) {
    // A lone Esc may be the key or the start of a sequence; only `final` settles it.
    if (bytes.size() == 1) return final ? one(1, pc::k_key_esc) : nothing(0);
    if (bytes[1] == '[') return decode_csi(bytes, final);
    if (bytes[1] == 'O') return decode_ss3(bytes, final);
    return one(1, pc::k_key_esc);  // Esc, then whatever was typed after it
}

}  // namespace

DecodedKey decode_key(std::string_view bytes, bool final) {
    if (bytes.empty()) return nothing(0);
    uint8_t first = uint8_t(bytes[0]);
    if (first == uint8_t(k_esc)) return decode_escape(bytes, final);
    if (first == '\r') return one(bytes.size() >= 2 && bytes[1] == '\n' ? 2 : 1, pc::k_key_enter);
    if (first == '\n') return one(1, pc::k_key_enter);
    if (first == 0x7F) return one(1, pc::k_key_backspace);
    if (first == 0x1C) return one(1, pc::k_key_ctrl_break);  // Ctrl-backslash
    if (first == 0) return extended(1, 3);                    // Ctrl-@, as DOS gives Ctrl-2
    // ASCII control codes pass through unchanged too, so Ctrl-C arrives as 3.
    if (first < 0x80) return one(1, first);
    char32_t ch = 0;
    size_t used = decode_utf8(bytes, ch);
    if (used == 0) return final ? nothing(bytes.size()) : nothing(0);
    int byte = unicode_to_cp437(ch);
    // A character without a CP437 byte gives no key, but its bytes are still used up, or the next
    // call would meet it again.
    return byte > 0 ? one(used, byte) : nothing(used);
}

}  // namespace host
