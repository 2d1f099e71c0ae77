// VOLUME.EXE in DOSBox over QUAVOX.COM against the host build's volume on
// the emulated PC and its unit: the slider's screens for the same keys, and
// the command line's text (CR LF on DOS, LF on the host's stream face) and
// exit code.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "dosbox.h"
#include "key_script_run.h"
#include "machine/keys.h"
#include "volume/entry.h"

namespace {

// Only describes the host run; the caller adds a key script if it needs one and starts it. With
// empty arguments args stays empty, which is how the slider test opens the slider; otherwise the
// whole string goes in as one argument, not split at blanks.
dostest::EmulatedRun emulated_volume(const std::string& load_words, const std::string& arguments) {
    dostest::EmulatedRun run;
    run.main = volume::volume_main;
    if (!arguments.empty()) run.args = {arguments};
    run.load_words = load_words;
    return run;
}

// One slider session. The same load words and keys go to both machines, so a case holds no
// expected screen: each machine is checked against the other.
struct SliderCase {
    const char* name;
    const char* load_words;
    dostest::KeyScript script;  // after the first screen; Esc is added at the end
};

// googletest finds this by overload and shows the name in failures instead of the struct's raw
// bytes.
void PrintTo(const SliderCase& c, std::ostream* os) { *os << c.name; }

// Asks for a screen after each key, so a difference shows up at the key that caused it: five scans
// give five screens, besides the first one the test itself asks for.
dostest::KeyScript each_kept(std::initializer_list<int> scans) {
    dostest::KeyScript s;
    for (int scan : scans) s.extended(scan).screen();
    return s;
}

using namespace machine;

// Names become part of the test names, so they must be unique and hold only letters, digits and
// underscores. In the Enter case both typed keys come before one screen, so their effect is
// compared together.
const SliderCase k_sliders[] = {
    {"up_to_the_top_and_past", "LEVEL=100", each_kept({k_scan_up, k_scan_up, k_scan_up, k_scan_up, k_scan_up})},
    {"down_to_the_bottom_and_past", "LEVEL=10", each_kept({k_scan_down, k_scan_down, k_scan_down, k_scan_down})},
    {"home_end_pages", "", each_kept({k_scan_end, k_scan_home, k_scan_pgdn, k_scan_pgup, k_scan_left})},
    {"enter_and_other_keys", "LEVEL=0", dostest::KeyScript().keys("\rx").screen().extended(k_scan_f1).screen()},
    {"output_engaged_elsewhere", "ENGAGED LEVEL=60", each_kept({k_scan_up, k_scan_down})},
};

class VolumeSliderOnBothMachines : public dostest::NeedsDosBuildWithParam<SliderCase> {};

TEST_P(VolumeSliderOnBothMachines, SameScreensCellForCell) {
    const SliderCase& c = GetParam();
    // The opening screen is kept before any key, and the closing Esc ends the program on both
    // machines.
    std::string keys = dostest::KeyScript().screen().bytes() + c.script.bytes() + "\x1b";

    dostest::EmulatedRun host = emulated_volume(c.load_words, "");
    host.script = keys;
    dostest::EmulatedResult emulated = dostest::run_on_emulated_pc(host);
    // Stops here on a failed host run, before DOSBox is started for nothing.
    ASSERT_EQ(emulated.exit_code, 0) << emulated.output;

    dostest::DosBoxRun dos = dostest::over_driver("VOLUME.EXE", c.load_words);
    dos.keys = keys;
    dos.keys_at_polls = true;
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(dos);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    EXPECT_EQ(on_dos.exit_code, 0);

    // Without this, two runs that kept no screens would agree and the test would pass having
    // compared nothing; the trace check below guards the same way.
    EXPECT_FALSE(emulated.screens.empty());
    std::string differences = dostest::screen_differences(dostest::split_screens(on_dos.screens), emulated.screens);
    EXPECT_TRUE(differences.empty()) << differences;
    EXPECT_FALSE(emulated.trace.empty());
    std::string calls = dostest::trace_differences(on_dos.kept[dostest::k_dos_trace], emulated.trace);
    EXPECT_TRUE(calls.empty()) << calls;
}

INSTANTIATE_TEST_SUITE_P(Keys, VolumeSliderOnBothMachines, ::testing::ValuesIn(k_sliders),
                         [](const ::testing::TestParamInfo<SliderCase>& p) { return std::string(p.param.name); });

struct CommandCase {
    const char* name;
    const char* load_words;
    const char* arguments;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

// No expected text or exit code here: what the host build gives is the expectation.
const CommandCase k_commands[] = {
    {"volume_12", "", "12"},
    {"volume_16", "", "16"},
    {"volume_0_engaged_elsewhere", "ENGAGED", "0"},
    {"volume_abc", "LEVEL=20", "abc"},
};

class VolumeCommandLineOnBothMachines : public dostest::NeedsDosBuildWithParam<CommandCase> {};

TEST_P(VolumeCommandLineOnBothMachines, SameTextSameExitCode) {
    const CommandCase& c = GetParam();
    dostest::EmulatedResult emulated = dostest::run_on_emulated_pc(emulated_volume(c.load_words, c.arguments));
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(dostest::over_driver("VOLUME.EXE", c.load_words, c.arguments));
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    // The host's text is turned into DOS line ends first, so that only real differences count.
    EXPECT_EQ(on_dos.output, dostest::dos_text(emulated.output));
    // Compared with the host's code rather than 0, so a case may also end in an error.
    EXPECT_EQ(on_dos.exit_code, emulated.exit_code);
    std::string calls = dostest::trace_differences(on_dos.kept[dostest::k_dos_trace], emulated.trace);
    EXPECT_TRUE(calls.empty()) << calls;
}

INSTANTIATE_TEST_SUITE_P(Arguments, VolumeCommandLineOnBothMachines, ::testing::ValuesIn(k_commands),
                         [](const ::testing::TestParamInfo<CommandCase>& p) { return std::string(p.param.name); });

}  // namespace
