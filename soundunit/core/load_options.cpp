/*
 * Splits option text into blank-separated words and applies each to a LoadOptions. Each word is
 * offered first to the load options and, in profile mode, then to the profile's own words; both
 * takers answer with the same three-way result, which decides whether parsing goes on. Profile
 * mode also remembers which options were set and stops at the first fault, which fault_text can
 * then turn into a bounded message. Nothing here allocates: words are views into the caller's
 * text.
 */
#include "soundunit/core/load_options.h"

namespace soundunit {

namespace {

constexpr std::string_view k_blanks = " \t\r\n";
// One slot for each distinct name option_of can return; a new option needs another.
constexpr int k_most_options = 8;

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// `word` begins with `prefix` (upper case), in any case.
bool is_prefixed(std::string_view word, std::string_view prefix) {
    // Without this test the loop would index past the end of a short word.
    if (word.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (upper(word[i]) != prefix[i]) return false;
    return true;
}

bool is_word(std::string_view word, std::string_view name) {
    return word.size() == name.size() && is_prefixed(word, name);
}

// The decimal number after `prefix` in `word`, within [low, high]; -1 otherwise.
int number_after(std::string_view word, std::string_view prefix, int low, int high) {
    // A word that is only the prefix, such as "LPT", has no digits and is refused here.
    if (word.size() <= prefix.size() || !is_prefixed(word, prefix)) return -1;
    long value = 0;
    for (size_t i = prefix.size(); i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return -1;
        value = value * 10 + (word[i] - '0');
        // Tested at each digit, so a long run of digits cannot overflow: with high 4, "VOICES12"
        // stops at 12. Leading zeros pass, so "LPT01" gives 1.
        if (value > high) return -1;
    }
    return value < low ? -1 : int(value);
}

// 1: taken; 0: not a word of this kind; -1: the right kind with a bad value.
int take_load_word(std::string_view w, LoadOptions& out) {
    if (is_word(w, "PITCH")) {
        out.pitch = true;
        return 1;
    }
    if (is_word(w, "NOPITCH")) {
        out.pitch = false;
        return 1;
    }
    if (is_prefixed(w, "LPT")) {
        int n = number_after(w, "LPT", 1, 3);
        if (n < 0) return -1;
        out.port = n;
        return 1;
    }
    if (is_prefixed(w, "IRQ")) {
        int n = number_after(w, "IRQ", 5, 7);
        // The range alone would let 6 through; the -1 of a malformed number fails this test too.
        if (n != 5 && n != 7) return -1;
        out.irq = n;
        return 1;
    }
    if (is_prefixed(w, "VOICES")) {
        int n = number_after(w, "VOICES", 1, 4);
        if (n < 0) return -1;
        out.voices = n;
        return 1;
    }
    return 0;
}

// Same results as take_load_word. Here 0 is a valid number, so only a negative n means a bad
// value.
int take_profile_word(std::string_view w, LoadOptions& out) {
    if (is_word(w, "ENGAGED")) {
        out.engaged = true;
        return 1;
    }
    if (is_word(w, "PLAYING")) {
        out.playing = true;
        return 1;
    }
    if (is_prefixed(w, "LEVEL=")) {
        int n = number_after(w, "LEVEL=", 0, 127);
        if (n < 0) return -1;
        out.level = n;
        return 1;
    }
    if (is_prefixed(w, "FACTOR=")) {
        int n = number_after(w, "FACTOR=", 0, 255);
        if (n < 0) return -1;
        out.rate_factor = n;
        return 1;
    }
    return 0;
}

// The option a taken word sets.
const char* option_of(std::string_view w) {
    // Both words share one name, so PITCH followed by NOPITCH counts as a repeat.
    if (is_word(w, "PITCH") || is_word(w, "NOPITCH")) return "pitch shifting";
    if (is_prefixed(w, "LPT")) return "port";
    if (is_prefixed(w, "IRQ")) return "IRQ";
    if (is_prefixed(w, "VOICES")) return "voices";
    if (is_prefixed(w, "LEVEL=")) return "level";
    if (is_prefixed(w, "FACTOR=")) return "rate factor";
    if (is_word(w, "ENGAGED")) return "engaged output";
    // PLAYING is what remains, which holds only for words already taken.
    return "playing sound";
}

// The next word of `text` from `at`, passing over blanks; empty at the end.
std::string_view next_word(std::string_view text, size_t& at) {
    while (at < text.size() && k_blanks.find(text[at]) != std::string_view::npos) ++at;
    size_t start = at;
    while (at < text.size() && k_blanks.find(text[at]) == std::string_view::npos) ++at;
    // At the end of the text this is an empty view, which ends the caller's loop.
    return text.substr(start, at - start);
}

// Text into a buffer that stays ended by a 0.
struct Writer {
    char* out;
    size_t room;
    size_t used = 0;
    // One byte is held back for the 0: a room of 5 keeps four characters, and a room of 0 writes
    // nothing.
    void add(std::string_view s) {
        for (char c : s)
            if (used + 1 < room) out[used++] = c;
        if (room > 0) out[used] = 0;
    }
};

}  // namespace

// Words are applied as they are read, so on false `out` already holds the earlier ones, and a
// repeated word's value as well.
bool parse_driver_options(std::string_view text, DriverWords words, LoadOptions& out, WordFault& fault) {
    const char* set[k_most_options] = {};
    int set_count = 0;
    size_t at = 0;
    for (std::string_view w = next_word(text, at); !w.empty(); w = next_word(text, at)) {
        int taken = take_load_word(w, out);
        if (taken == 0 && words == DriverWords::profile) taken = take_profile_word(w, out);
        if (taken == 1 && words == DriverWords::profile) {
            // LPT1 LPT2 or PITCH NOPITCH: which one was meant cannot be told.
            const char* option = option_of(w);
            for (int i = 0; i < set_count; ++i) {
                // Compared by address, not text: an option's name must come from a single return
                // in option_of.
                if (set[i] != option) continue;
                fault.word = w;
                fault.repeated = option;
                return false;
            }
            if (set_count < k_most_options) set[set_count++] = option;
        }
        if (taken == 1) continue;
        // This covers a known option with a bad value too: "LPT9" leaves the port as it was.
        if (words == DriverWords::load_line) continue;  // the driver passes over what it does not know
        fault.word = w;
        fault.repeated = nullptr;
        return false;
    }
    return true;
}

void fault_text(const WordFault& fault, std::string_view shown, const char* other, char* out, size_t room) {
    Writer w{out, room};
    w.add("'");
    w.add(shown);
    if (fault.repeated) {
        w.add("' sets the ");
        w.add(fault.repeated);
        w.add(" a second time");
        return;
    }
    w.add("' is not a driver option (LPTn IRQn VOICESn PITCH NOPITCH LEVEL=N ENGAGED PLAYING FACTOR=N, or ");
    w.add(other);
    w.add(")");
}

}  // namespace soundunit
