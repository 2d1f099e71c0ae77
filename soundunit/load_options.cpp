/*
 * Parses driver option text word by word into a UnitOptions. Each word is put in capitals and
 * offered to the load words first, then, for a profile, to the profile's own words. The two takers
 * share one three-way result, and the loop decides from it and from the kind of text whether a
 * word is passed over or ends the parse. Options are stored as they are met, so after a failure
 * the ones before the bad word are already set.
 */
#include "soundunit/load_options.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "textrules/words.h"

namespace soundunit {

namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}


// The decimal number after `prefix` in `word`, within [low, high]; -1 otherwise.
int number_after(const std::string& word, std::string_view prefix, int low, int high) {
    // A bare prefix such as LPT has no number and gives -1.
    if (word.size() <= prefix.size() || word.compare(0, prefix.size(), prefix) != 0) return -1;
    long value = 0;
    for (size_t i = prefix.size(); i < word.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(word[i]))) return -1;
        value = value * 10 + (word[i] - '0');
        // Checked at each digit, so a long run of digits stops here before value can overflow.
        // VOICES12 with a high of 4 fails at its second digit.
        if (value > high) return -1;
    }
    return value < low ? -1 : int(value);
}

bool is_prefixed(const std::string& word, std::string_view prefix) {
    return word.compare(0, prefix.size(), prefix) == 0;
}

// 1: taken; 0: not a word of this kind; -1: the right kind with a bad value.
int take_load_word(const std::string& w, UnitOptions& out) {
    if (w == "PITCH") {
        out.pitch = true;
        return 1;
    }
    if (w == "NOPITCH") {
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
        // The range lets 6 through, so the two allowed values are tested by name; this also
        // catches the -1.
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

// Same results as take_load_word. The prefixes include the equals sign, so LEVEL without one is an
// unknown word, not a bad value.
int take_profile_word(const std::string& w, UnitOptions& out) {
    if (w == "ENGAGED") {
        out.engaged = true;
        return 1;
    }
    if (w == "PLAYING") {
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
const char* option_of(const std::string& w) {
    // Opposite words share one name, which is how PITCH after NOPITCH is found to be a repeat.
    if (w == "PITCH" || w == "NOPITCH") return "pitch shifting";
    if (is_prefixed(w, "LPT")) return "port";
    if (is_prefixed(w, "IRQ")) return "IRQ";
    if (is_prefixed(w, "VOICES")) return "voices";
    if (is_prefixed(w, "LEVEL=")) return "level";
    if (is_prefixed(w, "FACTOR=")) return "rate factor";
    if (w == "ENGAGED") return "engaged output";
    return "playing sound";
}

}  // namespace

bool parse_driver_options(std::string_view text, DriverWords words, UnitOptions& out,
                          std::string& bad_word, std::string* repeated) {
    std::vector<std::string> set;
    for (const std::string& original : textrules::split_words(text, textrules::k_blanks)) {
        std::string w = upper(original);
        int taken = take_load_word(w, out);
        // Only a word of no known kind gets this second try; a load word with a bad value, -1,
        // stays wrong.
        if (taken == 0 && words == DriverWords::profile) taken = take_profile_word(w, out);
        if (taken == 1 && words == DriverWords::profile) {
            // LPT1 LPT2 or PITCH NOPITCH: which one was meant cannot be told.
            std::string option = option_of(w);
            // The option counts, not its value, so LPT1 LPT1 is refused as well. On a load line
            // there is no such check and the last word wins.
            if (std::find(set.begin(), set.end(), option) != set.end()) {
                bad_word = original;
                if (repeated) *repeated = option;
                return false;
            }
            set.push_back(option);
        }
        if (taken == 1) continue;
        // This covers bad values too: LPT9 leaves the port as it was, and a load line never gives
        // false.
        if (words == DriverWords::load_line) continue;  // the driver passes over what it does not know
        bad_word = original;
        return false;
    }
    return true;
}

}  // namespace soundunit
