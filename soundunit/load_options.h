#pragma once
#include <string>
#include <string_view>

#include "soundunit/sound_unit.h"

namespace soundunit {

enum class DriverWords {
    load_line,  // what the driver itself reads from its command line; other words are passed over
    profile,    // the load options and the profile's own words; any other word is an error
};

// Reads driver load options such as "LPT1 IRQ7 VOICES4   PITCH" or
// "LPT2 IRQ5 VOICES2 NOPITCH" (any case, blanks between words) into `out`,
// which keeps its value for every option not named. Profile words:
// LEVEL=N (0..127), ENGAGED, PLAYING, FACTOR=N (0..255). Gives false with
// the word that is wrong in `bad_word`. Profile words set each option once:
// a word that sets one again is wrong too, and `repeated` (when given) then
// names the option ("port").
bool parse_driver_options(std::string_view text, DriverWords words, UnitOptions& out,
                          std::string& bad_word, std::string* repeated = nullptr);

}  // namespace soundunit
