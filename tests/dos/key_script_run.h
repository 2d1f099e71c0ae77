#pragma once
// Key scripts for full-screen programs on both machines: written once
// (programs/key_script.h), typed in DOSBox by TYPIST /P and on the
// emulated PC by the front end here, each keeping the screens the script
// names; and the comparison of two machines' screens cell for cell.
#include <string>
#include <vector>

#include "dosbox.h"
#include "machine/program.h"
#include "pc/frontend.h"

namespace dostest {

// Builds a script: keys as typed, the moments a screen is kept, and waits
// for a sound's end.
class KeyScript {
public:
    KeyScript& keys(const std::string& text);  // plain keys, byte for byte
    KeyScript& extended(int scan, int times = 1);
    KeyScript& screen();     // keep the screen at the program's next input call
    KeyScript& sound_end();  // hold the keys back until the sound has ended
    KeyScript& wait(int ticks);  // hold the keys back for timer ticks (1..255)
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// What a program does under a script on the emulated PC, with the emulated
// unit loaded with the driver's load words.
struct EmulatedRun {
    machine::ProgramMain main = nullptr;
    std::vector<std::string> args;  // after the program's name
    std::string c_folder;           // mounted as C:, the current drive; empty: none
    std::string load_words;         // as on QUAVOX.COM's command line
    std::string script;
    // What the unit plays while the script waits is kept in `sound`, as
    // its WAV output would write it, rather than let pass unheard.
    bool keep_sound = false;
};
struct EmulatedResult {
    int exit_code = -1;
    std::vector<std::string> screens;  // key_script::k_screen_bytes each
    std::string output;
    std::string trace;  // the unit's trace, a line per driver call
    std::vector<int16_t> sound;  // interleaved stereo at the unit's output rate
};
EmulatedResult run_on_emulated_pc(const EmulatedRun& run);

// A DOS program run over QUAVOX.COM loaded with the words, its trace kept
// (in `kept` as TRACE.TXT).
DosBoxRun over_driver(const char* program, const std::string& load_words, const std::string& arguments = "");
constexpr const char* k_dos_trace = "TRACE.TXT";

// The emulated PC's text screen as a kept screen of the script's
// (key_script::k_screen_bytes: cells, cursor, video mode).
std::string screen_bytes(const pc::Screen& screen);

// The screens file TYPIST /P wrote, screen by screen.
std::vector<std::string> split_screens(const std::string& file);

// Empty when the two traces have the same lines, sounds' addresses aside;
// else the lines that differ, numbered.
std::string trace_differences(const std::string& dos, const std::string& emulated);

// Empty when the two screen lists are the same; else what differs, screen
// by screen: each differing cell (row, column, both characters and
// colours), the cursor and the video mode.
std::string screen_differences(const std::vector<std::string>& dos, const std::vector<std::string>& emulated);

}  // namespace dostest
