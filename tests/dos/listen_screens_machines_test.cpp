// LISTEN.EXE in DOSBox over QUAVOX.COM against the host build's listen on
// the emulated PC and its unit: the same key scripts on the same C: and the
// same load words keep the same screens, cell for cell, with the cursor and
// the video mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "dosbox.h"
#include "driver/driver.h"
#include "key_script_run.h"
#include "listen/entry.h"
#include "machine/keys.h"
#include "support/temp_folder.h"

namespace {

using machine::k_scan_down;
using machine::k_scan_end;
using machine::k_scan_f1;
using machine::k_scan_f2;
using machine::k_scan_f3;
using machine::k_scan_home;
using machine::k_scan_pgdn;
using machine::k_scan_pgup;
using machine::k_scan_up;

// A sound file of 8-bit mono samples: its header, then data_bytes bytes.
std::string sound(uint16_t rate_hz, uint32_t data_bytes, uint8_t flags = 0) {
    driver::SoundHeader h;
    h.kind = 1;
    h.flags = flags;
    h.rate = rate_hz;
    h.length = int32_t(data_bytes);
    h.frames = int32_t(data_bytes);
    uint8_t header[driver::k_sound_header_bytes];
    driver::sound_header_to_bytes(h, header);
    std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
    for (uint32_t i = 0; i < data_bytes; ++i) bytes += char(0x80 + (i % 32));
    return bytes;
}

// Thirteen sounds, more than the window's ten rows, sorted as listen sorts
// them: a long one (8 s), one of a quarter second, one over 64 KB (3.2 s),
// and a folder with two more for F1.
constexpr uint32_t k_big_bytes = 140000;
constexpr uint16_t k_big_rate_hz = 44100;

void lay_out_c(const support::TempFolder& c) {
    c.write_file("BIG.QV1", sound(k_big_rate_hz, k_big_bytes));
    c.write_file("LONG.QV1", sound(5000, 40000));
    c.write_file("SHORT.QV1", sound(8000, 2000));
    for (int i = 1; i <= 10; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "S%02d.QV1", i);
        c.write_file(name, sound(uint16_t(8000 + 1000 * i), 100 + 37 * uint32_t(i)));
    }
    c.make_folder("MORE");
    c.write_file("MORE/ONE.QV1", sound(11025, 300));
    c.write_file("MORE/TWO.QV2", sound(11025, 600, driver::k_flag_stereo));
}

// Keys then a kept screen, again and again.
dostest::KeyScript& each_kept(dostest::KeyScript& s, int scan, int times) {
    for (int i = 0; i < times; ++i) s.extended(scan).screen();
    return s;
}

struct ScreenCase {
    const char* name;
    dostest::KeyScript script;  // Esc is added at the end
    const char* load_words = "LPT1 IRQ7 VOICES4 PITCH";
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

dostest::KeyScript down_and_back() {
    dostest::KeyScript s;
    each_kept(s, k_scan_down, 13);  // one more than there are rows below the first
    return each_kept(s, k_scan_up, 13);
}

dostest::KeyScript pages_and_ends() {
    dostest::KeyScript s;
    each_kept(s, k_scan_pgdn, 3);
    each_kept(s, k_scan_pgup, 3);
    each_kept(s, k_scan_end, 1);
    return each_kept(s, k_scan_home, 1);
}

dostest::KeyScript volume_to_both_ends() {
    dostest::KeyScript s;
    for (int i = 0; i < 17; ++i) s.keys("+").screen();
    for (int i = 0; i < 17; ++i) s.keys("-").screen();
    return s;
}

// SHORT.QV1 is the last entry, LONG.QV1 the second.
dostest::KeyScript play_end_and_stop() {
    dostest::KeyScript s;
    s.extended(k_scan_end).keys("\r").screen().sound_end().screen();
    return s.extended(k_scan_home).extended(k_scan_down).keys("\r").screen().keys(" ").screen();
}

const ScreenCase k_cases[] = {
    {"first_screen", dostest::KeyScript().screen()},
    {"first_screen_other_load_words", dostest::KeyScript().screen(), "LPT2 IRQ5 VOICES2 NOPITCH LEVEL=40"},
    {"down_to_the_end_and_back", down_and_back()},
    {"pages_home_and_end", pages_and_ends()},
    {"information_view_both_ways", dostest::KeyScript().extended(k_scan_f2).screen().extended(k_scan_f2).screen()},
    {"information_view_moved", dostest::KeyScript().extended(k_scan_f2).extended(k_scan_end).screen()},
    {"loop_both_ways", dostest::KeyScript().extended(k_scan_f3).screen().extended(k_scan_f3).screen()},
    {"volume_to_both_ends", volume_to_both_ends()},
    {"play_end_by_itself_and_stop", play_end_and_stop()},
    {"enter_on_the_playing_entry_again",
     dostest::KeyScript().extended(k_scan_down).keys("\r").screen().keys("\r").screen()},
    {"sound_over_64_kb", dostest::KeyScript().keys("\r").screen().extended(k_scan_f2).screen()},
    {"f1_good_path",
     dostest::KeyScript().extended(k_scan_f1).screen().keys("C:\\MORE").screen().keys("\r").screen()},
    {"f1_bad_path", dostest::KeyScript().extended(k_scan_f1).keys("C:\\NOWHERE\r").screen()},
    {"f1_esc", dostest::KeyScript().extended(k_scan_f1).keys("C:\\MO\x1b").screen()},
};

dostest::DosBoxRun listen_over_driver(const support::TempFolder& c_drive, const std::string& load_words,
                                      const dostest::KeyScript& script) {
    dostest::DosBoxRun dos = dostest::over_driver("LISTEN.EXE", load_words);
    dos.c_folder = c_drive.str();
    dos.keys = script.bytes();
    dos.keys_at_polls = true;
    return dos;
}

class ListenScreensOnBothMachines : public dostest::NeedsDosBuildWithParam<ScreenCase> {};

TEST_P(ListenScreensOnBothMachines, SameScreensCellForCell) {
    const ScreenCase& c = GetParam();
    dostest::KeyScript script = c.script;
    script.keys("\x1b");
    support::TempFolder c_drive;
    lay_out_c(c_drive);

    dostest::EmulatedRun host;
    host.main = listen::listen_main;
    host.args = {};
    host.c_folder = c_drive.str();
    host.load_words = c.load_words;
    host.script = script.bytes();
    dostest::EmulatedResult emulated = dostest::run_on_emulated_pc(host);
    ASSERT_EQ(emulated.exit_code, 0) << emulated.output;

    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(listen_over_driver(c_drive, c.load_words, script));
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    EXPECT_EQ(on_dos.exit_code, 0);

    std::vector<std::string> dos_screens = dostest::split_screens(on_dos.screens);
    EXPECT_FALSE(emulated.screens.empty());
    std::string differences = dostest::screen_differences(dos_screens, emulated.screens);
    EXPECT_TRUE(differences.empty()) << differences;
    EXPECT_NE(emulated.trace.find("enable_output"), std::string::npos) << emulated.trace;
    std::string calls = dostest::trace_differences(on_dos.kept[dostest::k_dos_trace], emulated.trace);
    EXPECT_TRUE(calls.empty()) << calls;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ListenScreensOnBothMachines, ::testing::ValuesIn(k_cases),
                         [](const ::testing::TestParamInfo<ScreenCase>& p) { return std::string(p.param.name); });

// The file's length takes the high word of 42h's answer, and the image
// goes past 64 KB: the sound plays for all its frames, not for those of its
// first 64 KB (1.5 s) or of its length's low word (0.1 s).
using ListenOnDos = dostest::NeedsDosBuild;

TEST_F(ListenOnDos, ASoundOver64KBPlaysWhole) {
    support::TempFolder c_drive;
    lay_out_c(c_drive);
    dostest::KeyScript script;
    script.keys("\r").sound_end().keys("\x1b");
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(listen_over_driver(c_drive, "", script));
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    int ticks = -1;
    ASSERT_EQ(std::sscanf(on_dos.waits.c_str(), "%d", &ticks), 1) << on_dos.waits;
    int expected = int(double(k_big_bytes) / k_big_rate_hz * 18.2065);
    EXPECT_GE(ticks, expected - 2);
    EXPECT_LE(ticks, expected + 3);
}

}  // namespace
