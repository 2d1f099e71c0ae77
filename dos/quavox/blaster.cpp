/*
 * Turns the text of a sound card's settings into checked numbers, and lifts a BLASTER= word out of
 * a line of words. Parsing goes word by word: the text is split at blanks and commas, the word's
 * letter picks its check, and the results gather in a local struct that reaches the caller only
 * when complete. A value cut from a line has lost its name already, so it is in the form the
 * parser reads.
 */
#include "dos/quavox/blaster.h"

#include <stddef.h>

namespace quavox {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == ','; }

// The digits after the letter in base 10 or 16; false for none or another
// character among them.
bool number(std::string_view digits, int base, int& out) {
    // Four digits at most bound v at FFFFh.
    if (digits.empty() || digits.size() > 4) return false;
    int v = 0;
    for (char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (d < 0) return false;
        v = v * base + d;
    }
    out = v;
    return true;
}

bool one_of(int v, std::initializer_list<int> allowed) {
    for (int a : allowed)
        if (v == a) return true;
    return false;
}

// One word: false when it names a setting this driver uses and the value
// is not one a card has.
bool take_word(std::string_view word, BlasterSettings& out) {
    // The caller passes no empty word, so word[0] exists.
    char letter = word[0];
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    std::string_view digits = word.substr(1);
    int v = 0;
    switch (letter) {
        case 'A':
            // The port is hex and a multiple of 10h: A220 gives 220h, while A225 fails on its low
            // digit.
            if (!number(digits, 16, v) || v < 0x210 || v > 0x280 || (v & 0xF) != 0) return false;
            out.port = uint16_t(v);
            return true;
        case 'I':
            if (!number(digits, 10, v) || !one_of(v, {2, 3, 5, 7, 9, 10, 11, 12, 15})) return false;
            out.irq = v == 2 ? 9 : v;  // the AT's IRQ 2 arrives as 9 through the second PIC
            return true;
        case 'D':
            if (!number(digits, 10, v) || !one_of(v, {0, 1, 3})) return false;
            out.dma8 = v;
            return true;
        case 'H':
            if (!number(digits, 10, v) || !one_of(v, {5, 6, 7})) return false;
            out.dma16 = v;
            return true;
        // The digits of other letters are not looked at.
        default: return true;
    }
}

}  // namespace

int parse_blaster(std::string_view text, BlasterSettings& out, std::string_view& bad) {
    BlasterSettings found;
    bad = {};
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_blank(text[i])) ++i;
        size_t start = i;
        while (i < text.size() && !is_blank(text[i])) ++i;
        // Only blanks were left; without this an empty word would reach take_word.
        if (i == start) break;
        std::string_view word = text.substr(start, i - start);
        if (!take_word(word, found)) {
            bad = word;
            return 0;
        }
    }
    // 0 and -1 still mean not given. H may be missing, and a repeated letter keeps its last value.
    if (found.port == 0 || found.irq < 0 || found.dma8 < 0) return 0;
    out = found;
    return 1;
}

// Each pass takes a word and the blanks after it, kept or dropped together: "/A BLASTER=A220,I7,D1
// /B" leaves "/A /B". Commas do not end a word here, so one word can carry all the settings. Of
// several such words the last gives the value.
std::string_view without_blaster_word(std::string_view words, char* room, size_t room_bytes, std::string_view& value,
                                      bool& given) {
    constexpr std::string_view k_name = "BLASTER=";
    given = false;
    value = {};
    size_t used = 0;
    size_t i = 0;
    while (i < words.size()) {
        size_t start = i;
        while (i < words.size() && words[i] != ' ' && words[i] != '\t') ++i;
        std::string_view word = words.substr(start, i - start);
        bool named = word.size() >= k_name.size();
        for (size_t k = 0; named && k < k_name.size(); ++k) {
            char c = word[k] >= 'a' && word[k] <= 'z' ? char(word[k] - 'a' + 'A') : word[k];
            named = c == k_name[k];
        }
        if (named) {
            given = true;
            value = word.substr(k_name.size());
        } else {
            // The copy stops one byte short of room_bytes; characters past that are dropped.
            for (char c : word)
                if (used + 1 < room_bytes) room[used++] = c;
        }
        while (i < words.size() && (words[i] == ' ' || words[i] == '\t')) {
            if (!named && used + 1 < room_bytes) room[used++] = words[i];
            ++i;
        }
    }
    return std::string_view(room, used);
}

}  // namespace quavox
