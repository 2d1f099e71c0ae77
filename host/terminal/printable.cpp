/*
 * Makes text fit for a one-line message, by escaping control bytes and by cutting long values at a
 * byte limit.
 */
#include "host/terminal/printable.h"

namespace host {

std::string printable(const std::string& text) {
    std::string out;
    for (char ch : text) {
        // Where char is signed, UTF-8 bytes would compare below 0x20 and be escaped.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7F) {
            out += ch;
            continue;
        }
        const char* named = c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : nullptr;
        if (named) {
            out += named;
            continue;
        }
        static const char digits[] = "0123456789abcdef";
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string quoted_value(const std::string& text) {
    if (text.size() <= k_quoted_value_chars) return text;
    // The text is longer than this, so text[cut] exists; a two-byte character at 59 and 60 moves
    // the cut to 59.
    size_t cut = k_quoted_value_chars;
    // Not inside a UTF-8 character: back to where one begins.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "...";
}

}  // namespace host
