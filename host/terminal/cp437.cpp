/*
 * Converts between code page 437 bytes and Unicode, and builds whole-string conversion to and from
 * UTF-8 on top of that. Going out, a byte is looked up in one of two tables and then encoded;
 * coming in, UTF-8 is cut into characters and the same tables are searched backwards. Neither
 * string direction reports an error: what cannot be carried over is dropped.
 */
#include "host/terminal/cp437.h"

#include <array>

namespace host {

namespace {

// The glyphs of bytes 0 to 31 and 127 are those the PC's character
// generator draws, not controls.
constexpr std::array<char16_t, 32> k_low = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr std::array<char16_t, 128> k_high = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// These keep their effect in running text; by the table a newline (10) would come out as the glyph
// 0x25D9.
bool stays_control(uint8_t byte) {
    return byte == '\n' || byte == '\r' || byte == '\t' || byte == '\b' || byte == '\a';
}

}  // namespace

char32_t cp437_to_unicode(uint8_t byte) {
    if (byte < 32) return k_low[byte];
    if (byte == 127) return 0x2302;
    if (byte < 128) return byte;
    return k_high[byte - 128];
}

// Gives -1 when the code page lacks the character, which includes the control codes below 32.
int unicode_to_cp437(char32_t ch) {
    if (ch >= 32 && ch < 127) return int(ch);
    if (ch == 0x2302) return 127;
    // Entry 0 is a space, already answered as 32 above.
    for (int b = 1; b < 32; ++b)
        if (k_low[size_t(b)] == ch) return b;
    for (int b = 0; b < 128; ++b)
        if (k_high[size_t(b)] == ch) return b + 128;
    return -1;
}

// 0x2500, for example, goes out as E2 94 80. The tables hold 16-bit values, so a code page glyph
// takes at most three bytes.
void append_utf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += char(ch);
    } else if (ch < 0x800) {
        out += char(0xC0 | (ch >> 6));
        out += char(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += char(0xE0 | (ch >> 12));
        out += char(0x80 | ((ch >> 6) & 0x3F));
        out += char(0x80 | (ch & 0x3F));
    } else {
        out += char(0xF0 | (ch >> 18));
        out += char(0x80 | ((ch >> 12) & 0x3F));
        out += char(0x80 | ((ch >> 6) & 0x3F));
        out += char(0x80 | (ch & 0x3F));
    }
}

// Gives the bytes used, or 0 with ch untouched when the input is empty or ends inside a character.
// Malformed input still uses one byte, so a caller's loop moves on.
size_t decode_utf8(std::string_view bytes, char32_t& ch) {
    if (bytes.empty()) return 0;
    uint8_t first = uint8_t(bytes[0]);
    size_t length = first < 0x80 ? 1 : (first & 0xE0) == 0xC0 ? 2 : (first & 0xF0) == 0xE0 ? 3 : (first & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0) {
        ch = 0xFFFD;
        return 1;
    }
    if (length == 1) {
        ch = first;
        return 1;
    }
    // Strips the length marker from the lead byte: for length 3 the mask is 0x0F, so 0xE2 leaves
    // 2.
    char32_t value = first & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return 0;
        uint8_t next = uint8_t(bytes[i]);
        if ((next & 0xC0) != 0x80) {
            // Only the lead byte is given up, so the byte that broke the sequence is decoded
            // afresh: E2 41 gives 0xFFFD, then 'A'.
            ch = 0xFFFD;
            return 1;
        }
        value = (value << 6) | (next & 0x3F);
    }
    ch = value;
    return length;
}

std::string cp437_text_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        uint8_t byte = uint8_t(c);
        if (byte == 0) continue;
        if (stays_control(byte)) {
            out += c;
            continue;
        }
        append_utf8(out, cp437_to_unicode(byte));
    }
    return out;
}

std::string utf8_to_cp437_text(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        char32_t ch = 0;
        size_t used = decode_utf8(text, ch);
        if (used == 0) break;  // a cut-off character at the end
        text.remove_prefix(used);
        // Controls pass through here because the lookup below would give -1 and lose them.
        if (ch < 32) {
            out += char(ch);
            continue;
        }
        int byte = unicode_to_cp437(ch);
        if (byte >= 0) out += char(byte);
    }
    return out;
}

}  // namespace host
