#pragma once
#include <cstddef>
#include <string_view>

// The driver's load options, as `install` writes them on its command line
// ("LPT1 IRQ7 VOICES4 PITCH"), read by the same code on both machines: the
// emulated unit's profile and the resident driver's command tail.
namespace soundunit {

struct LoadOptions {
    int port = 1;       // LPT1..LPT3
    int irq = 7;        // 5 or 7
    int voices = 4;     // 1..4
    bool pitch = true;  // pitch shifting
    int level = -1;     // driver level at load, 0..127; -1: as kept (else 127)
    bool engaged = false;  // the output is in use by another program
    bool playing = false;  // a sound is playing at load
    int rate_factor = 1;
};

enum class DriverWords {
    load_line,  // what the driver itself reads from its command line; other words are passed over
    profile,    // the load options and the profile's own words; any other word is an error
};

// What was wrong: the word as written (a view into the text read), and for
// a word that sets an option a second time, that option ("port").
struct WordFault {
    std::string_view word;
    const char* repeated = nullptr;
};

// Reads driver load options such as "LPT1 IRQ7 VOICES4   PITCH" or
// "LPT2 IRQ5 VOICES2 NOPITCH" (any case, blanks between words) into `out`,
// which keeps its value for every option not named. Profile words:
// LEVEL=N (0..127), ENGAGED, PLAYING, FACTOR=N (0..255). Gives false with
// the wrong word in `fault`. Profile words set each option once: a word
// that sets one again is wrong too.
bool parse_driver_options(std::string_view text, DriverWords words, LoadOptions& out, WordFault& fault);

// The message for a fault, without a line end, into `out` (cut to `room`
// bytes, always ended by a 0): "'W' is not a driver option (LPTn ... , or
// OTHER)" or "'W' sets the port a second time". `shown` is the word as
// the message shows it; `other` what else the command takes ("off").
void fault_text(const WordFault& fault, std::string_view shown, const char* other, char* out, size_t room);

}  // namespace soundunit
