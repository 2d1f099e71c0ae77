#include "host/terminal/key_decoder.h"

#include <cstdlib>
#include <string>

#include "host/terminal/cp437.h"
#include "machine/keys.h"
#include "pc/frontend.h"

namespace host {

namespace {

constexpr char k_esc = 0x1B;
constexpr int k_scan_shift_tab = 15;
constexpr int k_scan_f11 = 133;
constexpr int k_scan_f12 = 134;

DecodedKey one(size_t used, int key) {
    DecodedKey d;
    d.used = used;
    d.key = key;
    return d;
}

DecodedKey extended(size_t used, int scan) { return one(used, pc::extended_key(scan)); }

DecodedKey nothing(size_t used) {
    DecodedKey d;
    d.used = used;
    return d;
}

// The final letter of a cursor or function key sequence, shared by CSI and SS3.
int scan_of_letter(char letter) {
    switch (letter) {
    case 'A': return machine::k_scan_up;
    case 'B': return machine::k_scan_down;
    case 'C': return machine::k_scan_right;
    case 'D': return machine::k_scan_left;
    case 'E': return machine::k_scan_center;
    case 'G': return machine::k_scan_center;
    case 'F': return machine::k_scan_end;
    case 'H': return machine::k_scan_home;
    case 'P': return machine::k_scan_f1;
    case 'Q': return machine::k_scan_f1 + 1;
    case 'R': return machine::k_scan_f1 + 2;
    case 'S': return machine::k_scan_f1 + 3;
    case 'Z': return k_scan_shift_tab;
    default: return 0;
    }
}

int scan_of_tilde(int code) {
    switch (code) {
    case 1: case 7: return machine::k_scan_home;
    case 2: return machine::k_scan_ins;
    case 3: return machine::k_scan_del;
    case 4: case 8: return machine::k_scan_end;
    case 5: return machine::k_scan_pgup;
    case 6: return machine::k_scan_pgdn;
    case 11: case 12: case 13: case 14: case 15: return machine::k_scan_f1 + (code - 11);
    case 17: case 18: case 19: case 20: case 21: return machine::k_scan_f1 + 5 + (code - 17);
    case 23: return k_scan_f11;
    case 24: return k_scan_f12;
    default: return 0;
    }
}

// The terminal's modifier parameter (1 + shift 1, alt 2, ctrl 4) applied to
// a key the way the PC's keyboard gives its codes: function keys have a set
// each for Shift, Ctrl and Alt; cursor keys have Ctrl and Alt codes, and
// Shift leaves them as they are.
enum Modifier { k_plain, k_shift, k_ctrl, k_alt };

Modifier modifier_of(int parameter) {
    if (parameter < 2) return k_plain;
    int bits = parameter - 1;
    if (bits & 4) return k_ctrl;
    if (bits & 2) return k_alt;
    if (bits & 1) return k_shift;
    return k_plain;
}

int modified_scan(int scan, Modifier m) {
    if (m == k_plain) return scan;
    if (scan >= machine::k_scan_f1 && scan <= machine::k_scan_f10) {
        int index = scan - machine::k_scan_f1;
        return (m == k_shift ? 84 : m == k_ctrl ? 94 : 104) + index;
    }
    if (scan == k_scan_f11 || scan == k_scan_f12) {
        int index = scan - k_scan_f11;
        return (m == k_shift ? 135 : m == k_ctrl ? 137 : 139) + index;
    }
    if (m == k_shift) return scan;
    struct Row {
        int scan, ctrl, alt;
    };
    static const Row rows[] = {
        {machine::k_scan_home, 119, 151}, {machine::k_scan_up, 141, 152},    {machine::k_scan_pgup, 132, 153},
        {machine::k_scan_left, 115, 155}, {machine::k_scan_center, 143, 0},  {machine::k_scan_right, 116, 157},
        {machine::k_scan_end, 117, 159},  {machine::k_scan_down, 145, 160},  {machine::k_scan_pgdn, 118, 161},
        {machine::k_scan_ins, 146, 162},  {machine::k_scan_del, 147, 163},
    };
    for (const Row& r : rows) {
        if (r.scan != scan) continue;
        int code = m == k_ctrl ? r.ctrl : r.alt;
        return code ? code : scan;
    }
    return scan;
}

// The scan code of the extended key the PC gives for Alt and a key that a
// terminal sends as Esc and the key's own byte; 0 when Alt does not change it.
int alt_scan(uint8_t byte) {
    static const char top[] = "qwertyuiop";  // scan codes 16..25
    static const char middle[] = "asdfghjkl";  // 30..38
    static const char bottom[] = "zxcvbnm";  // 44..50
    char c = char(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
    for (int i = 0; top[i]; ++i)
        if (c == top[i]) return 16 + i;
    for (int i = 0; middle[i]; ++i)
        if (c == middle[i]) return 30 + i;
    for (int i = 0; bottom[i]; ++i)
        if (c == bottom[i]) return 44 + i;
    if (c >= '1' && c <= '9') return 120 + (c - '1');
    switch (c) {
    case '0': return 129;
    case '-': return 130;
    case '=': return 131;
    case '[': return 26;
    case ']': return 27;
    case ';': return 39;
    case '\'': return 40;
    case '`': return 41;
    case '\\': return 43;
    case ',': return 51;
    case '.': return 52;
    case '/': return 53;
    case '\r': return 28;   // Alt+Enter
    case '\x7f': return 14;  // Alt+Backspace
    case '\b': return 14;
    case '\t': return 165;  // Alt+Tab
    default: return 0;
    }
}

// Esc and a byte that arrived with it: Alt and that key, or, where Alt
// means nothing for the key, the two keys one after the other.
DecodedKey decode_alt(std::string_view bytes) {
    uint8_t next = uint8_t(bytes[1]);
    if (int scan = alt_scan(next)) return extended(2, scan);
    return one(1, machine::k_key_esc);
}

// The numbers of a sequence's parameters, "1;5" -> {1, 5}; an empty one is 0.
void parameters(std::string_view text, int out[2]) {
    out[0] = out[1] = 0;
    int index = 0;
    for (char c : text) {
        if (c == ';') {
            if (++index > 1) return;
            continue;
        }
        if (c < '0' || c > '9') return;
        if (out[index] < 10000) out[index] = out[index] * 10 + (c - '0');
    }
}

// ESC [ parameters intermediates final.
DecodedKey decode_csi(std::string_view bytes, bool final) {
    // Esc and '[' alone, after the delay, is what Alt+[ sends.
    if (bytes.size() == 2) return final ? decode_alt(bytes) : nothing(0);
    // The Linux console's F1 to F5: ESC [ [ A to E.
    if (bytes[2] == '[') {
        if (bytes.size() < 4) return final ? nothing(3) : nothing(0);
        char letter = bytes[3];
        if (letter >= 'A' && letter <= 'E') return extended(4, machine::k_scan_f1 + (letter - 'A'));
        return nothing(4);
    }
    size_t i = 2;
    while (i < bytes.size() && uint8_t(bytes[i]) >= 0x20 && uint8_t(bytes[i]) <= 0x3F) ++i;
    // Cut off part way: no key a DOS program knows, and not bytes to type.
    if (i >= bytes.size()) return final ? nothing(bytes.size()) : nothing(0);
    char last = bytes[i];
    if (uint8_t(last) < 0x40 || uint8_t(last) > 0x7E) return nothing(i);  // not a sequence after all
    size_t used = i + 1;
    int params[2];
    parameters(bytes.substr(2, i - 2), params);
    // rxvt ends a function key with ^ for Ctrl instead of a modifier parameter.
    if (last == '~' || last == '^') {
        int scan = scan_of_tilde(params[0]);
        Modifier m = last == '^' ? k_ctrl : modifier_of(params[1]);
        return scan ? extended(used, modified_scan(scan, m)) : nothing(used);
    }
    int scan = scan_of_letter(last);
    if (scan == k_scan_shift_tab) return extended(used, scan);
    return scan ? extended(used, modified_scan(scan, modifier_of(params[1]))) : nothing(used);
}

// ESC O final: cursor keys in application mode, F1 to F4, and the keypad
// in application keypad mode.
DecodedKey decode_ss3(std::string_view bytes, bool final) {
    if (bytes.size() == 2) return final ? decode_alt(bytes) : nothing(0);  // Alt+O
    size_t i = 2;
    int modifier = 0;  // old terminals put it here: ESC O 5 P
    for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i)
        if (modifier < 10000) modifier = modifier * 10 + (bytes[i] - '0');  // capped as the CSI parameters are
    if (i >= bytes.size()) return final ? nothing(bytes.size()) : nothing(0);
    char last = bytes[i];
    size_t used = i + 1;
    if (last >= 'p' && last <= 'y') return one(used, '0' + (last - 'p'));
    switch (last) {
    case 'M': return one(used, machine::k_key_enter);
    case 'j': return one(used, '*');
    case 'k': return one(used, '+');
    case 'm': return one(used, '-');
    case 'n': return one(used, '.');
    case 'o': return one(used, '/');
    default: break;
    }
    int scan = scan_of_letter(last);
    return scan ? extended(used, modified_scan(scan, modifier_of(modifier))) : nothing(used);
}

DecodedKey decode_escape(std::string_view bytes, bool final) {
    if (bytes.size() == 1) return final ? one(1, machine::k_key_esc) : nothing(0);
    if (bytes[1] == '[') return decode_csi(bytes, final);
    if (bytes[1] == 'O') return decode_ss3(bytes, final);
    return decode_alt(bytes);
}

}  // namespace

DecodedKey decode_key(std::string_view bytes, bool final) {
    if (bytes.empty()) return nothing(0);
    uint8_t first = uint8_t(bytes[0]);
    if (first == uint8_t(k_esc)) return decode_escape(bytes, final);
    if (first == '\r') return one(bytes.size() >= 2 && bytes[1] == '\n' ? 2 : 1, machine::k_key_enter);
    if (first == '\n') return one(1, machine::k_key_enter);
    if (first == 0x7F) return one(1, machine::k_key_backspace);
    if (first == 0x1C) return one(1, pc::k_key_ctrl_break);  // Ctrl-backslash
    if (first == 0) return extended(1, 3);                    // Ctrl-@, as DOS gives Ctrl-2
    if (first < 0x80) return one(1, first);
    char32_t ch = 0;
    size_t used = decode_utf8(bytes, ch);
    if (used == 0) return final ? nothing(bytes.size()) : nothing(0);
    int byte = unicode_to_cp437(ch);
    return byte > 0 ? one(used, byte) : nothing(used);
}

}  // namespace host
