// QUAVOX.COM, the resident driver on DOS, against the emulated unit: the
// same values and status block after every driver call, for the same load
// options; the level that VOLUME sets; LISTEN finding it; time kept by the
// timer tick; a second load, /U and a bad word; what /U takes beside it;
// its resident size.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

#include "dosbox.h"
#include "programs/driver_script.h"
#include "soundunit/core/load_options.h"
#include "soundunit/sound_unit.h"
#include "pc/machine.h"
#include "support/test_machine.h"

namespace {

std::string bin(const char* name) { return dostest::dos_program(name); }

dostest::DosBoxRun over_driver(const std::string& load_words, const std::string& program,
                               const std::string& arguments = "") {
    dostest::DosBoxRun run;
    run.program = program;
    run.arguments = arguments;
    run.files = {bin("QUAVOX.COM"), bin("VOLUME.EXE")};
    run.before = {"QUAVOX.COM" + (load_words.empty() ? "" : " " + load_words)};
    return run;
}

struct LoadCase {
    const char* name;
    const char* words;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

const LoadCase k_loads[] = {
    {"defaults", ""},
    {"as_install_writes_them", "LPT2 IRQ5 VOICES2 NOPITCH"},
    {"one_voice_level_factor_engaged", "lpt3 voices1 LEVEL=40 FACTOR=3 ENGAGED"},
    {"a_sound_playing_at_load", "VOICES4 PLAYING"},
};

class DriverOnBothMachines : public ::testing::TestWithParam<LoadCase> {};

TEST_P(DriverOnBothMachines, SameValuesAndStatusAfterEveryCall) {
    const LoadCase& c = GetParam();
    support::TestMachine t;
    soundunit::UnitOptions options;
    options.holds_host_output = false;
    soundunit::WordFault fault;
    ASSERT_TRUE(soundunit::parse_driver_options(c.words, soundunit::DriverWords::profile, options, fault));
    std::string emulated;
    {
        soundunit::SoundUnit unit(t.machine, options);
        int code = pc::run_program(
            t.machine, [](machine::Machine& m, int, char**) { return driver_script::run_calls(m); }, {"DRVCHECK"});
        EXPECT_EQ(code, 0);
        emulated = t.frontend.output;
    }

    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(over_driver(c.words, bin("DRVCHECK.EXE")));
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    EXPECT_NE(emulated.find("set_level 200: "), std::string::npos) << emulated;
    EXPECT_EQ(on_dos.output, dostest::dos_text(emulated));
    EXPECT_EQ(on_dos.exit_code, 0);
}

INSTANTIATE_TEST_SUITE_P(Loads, DriverOnBothMachines, ::testing::ValuesIn(k_loads),
                         [](const ::testing::TestParamInfo<LoadCase>& p) { return std::string(p.param.name); });

TEST(ResidentDriver, VolumeSetsTheLevelThatStaysWhileResident) {
    dostest::DosBoxRun run = over_driver("", bin("DRVCHECK.EXE"));
    run.before.push_back("VOLUME.EXE 12");
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(run);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    // VolumeTable[12] is 71.
    EXPECT_NE(on_dos.output.find("load: playing 0 level 71 "), std::string::npos) << on_dos.output;
    EXPECT_EQ(on_dos.before_output.find("not loaded"), std::string::npos) << on_dos.before_output;
}

TEST(ResidentDriver, ListenFindsIt) {
    dostest::DosBoxRun run = over_driver("LPT1 IRQ7 VOICES4 PITCH", bin("LISTEN.EXE"));
    run.input = "\x1b";  // Esc ends it
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(run);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    EXPECT_EQ(on_dos.output.find("is not loaded"), std::string::npos) << on_dos.output;
    EXPECT_EQ(on_dos.exit_code, 0);
}

struct TimeCase {
    const char* name;
    const char* load_words;  // BLASTER=NONE: time kept by the timer tick, else by the card
    const char* arguments;   // frames, rate, repeat count
    int ticks;               // what the frames at their rate take, in 18.2 Hz ticks
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }

const TimeCase k_times[] = {
    {"one_second_once_by_the_card", "", "TIME 8000 8000 1", 18},
    {"half_a_second_three_times_by_the_card", "", "TIME 11025 22050 3", 27},
    {"one_second_once_by_the_tick", "BLASTER=NONE", "TIME 8000 8000 1", 18},
    {"half_a_second_three_times_by_the_tick", "blaster=none", "TIME 11025 22050 3", 27},
};

class DriverKeepsTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(DriverKeepsTime, PlayingFallsWhenTheFramesHavePassed) {
    const TimeCase& c = GetParam();
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(over_driver(c.load_words, bin("DRVCHECK.EXE"), c.arguments));
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    int ticks = -1;
    unsigned playing = 1;
    ASSERT_EQ(std::sscanf(on_dos.output.c_str(), "ticks %d playing %u", &ticks, &playing), 2) << on_dos.output;
    EXPECT_EQ(playing, 0u);
    EXPECT_GE(ticks, c.ticks - 1);
    EXPECT_LE(ticks, c.ticks + 2);
}

INSTANTIATE_TEST_SUITE_P(Times, DriverKeepsTime, ::testing::ValuesIn(k_times),
                         [](const ::testing::TestParamInfo<TimeCase>& p) { return std::string(p.param.name); });

TEST(ResidentDriver, SecondLoadUnloadAndBadWordsLeaveNothingResident) {
    dostest::DosBoxRun run = over_driver("", bin("DRVCHECK.EXE"));
    run.before = {"QUAVOX.COM", "QUAVOX.COM LPT2", "QUAVOX.COM /U", "QUAVOX.COM /u",
                  "QUAVOX.COM LPT9", "QUAVOX.COM VOICES2 LPT1 LPT2"};
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(run);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    std::string size;
    std::ifstream(dostest::dos_bin_dir().parent_path() / "quavox-resident.txt") >> size;
    EXPECT_EQ(on_dos.before_output,
              dostest::dos_text("Quavox Stereo driver loaded: " + size + " bytes resident\n"
                                "Sound Blaster at 220h, IRQ 7, DMA 5, DSP 4.05: 16-bit stereo\n"
                                "Quavox Stereo driver is already loaded\n"
                                "Quavox Stereo driver unloaded\n"
                                "Quavox Stereo driver is not loaded\n"
                                "QUAVOX: 'LPT9' is not a driver option (LPTn IRQn VOICESn PITCH NOPITCH LEVEL=N "
                                "ENGAGED PLAYING FACTOR=N, or TRACE=FILE or /U)\n"
                                "QUAVOX: 'LPT2' sets the port a second time\n"));
    EXPECT_EQ(on_dos.output, dostest::dos_text("no driver\n"));
    EXPECT_EQ(on_dos.exit_code, 1);
}

struct UnloadLineCase {
    const char* name;
    bool loaded;       // the driver is resident when the line is typed
    const char* line;  // QUAVOX's words
    const char* said;
    bool stays;  // a client finds a driver afterwards
};

void PrintTo(const UnloadLineCase& c, std::ostream* os) { *os << c.name; }

// /U in either case, anywhere on the line, asks for the unload; beside any
// other word nothing is done, and the message names those words.
const UnloadLineCase k_unload_lines[] = {
    {"alone", true, "/U", "Quavox Stereo driver unloaded\n", false},
    {"twice_in_either_case", true, "/u /U", "Quavox Stereo driver unloaded\n", false},
    {"alone_without_a_driver", false, "/U", "Quavox Stereo driver is not loaded\n", false},
    {"before_a_load_word", true, "/U LPT1", "QUAVOX: /U unloads the driver and takes no other word: 'LPT1'\n",
     true},
    {"after_load_words", true, "LPT1 IRQ5 /u", "QUAVOX: /U unloads the driver and takes no other word: 'LPT1' 'IRQ5'\n",
     true},
    {"beside_a_load_word_without_a_driver", false, "LPT1 /U",
     "QUAVOX: /U unloads the driver and takes no other word: 'LPT1'\n", false},
    {"beside_a_bad_word_and_a_trace", false, "/U LPT9 TRACE=D:\\T.TXT",
     "QUAVOX: /U unloads the driver and takes no other word: 'LPT9' 'TRACE=D:\\T.TXT'\n", false},
};

class UnloadLine : public ::testing::TestWithParam<UnloadLineCase> {};

TEST_P(UnloadLine, IsUnderstoodAloneAndNeverContradictsItself) {
    const UnloadLineCase& c = GetParam();
    dostest::DosBoxRun run = over_driver("BLASTER=NONE", bin("DRVCHECK.EXE"));
    if (!c.loaded) run.before.clear();
    run.before.push_back(std::string("QUAVOX.COM ") + c.line);
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(run);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    std::string said = on_dos.before_output;
    if (c.loaded) {
        const std::string loaded = dostest::dos_text("BLASTER=NONE: no sound, time kept by the timer\n");
        size_t load_said = said.find(loaded);
        ASSERT_NE(load_said, std::string::npos) << said;
        said = said.substr(load_said + loaded.size());
    }
    EXPECT_EQ(said, dostest::dos_text(c.said));
    EXPECT_EQ(on_dos.exit_code, c.stays ? 0 : 1) << on_dos.output;
    EXPECT_EQ(on_dos.output.find("no driver"), c.stays ? std::string::npos : 0) << on_dos.output;
}

INSTANTIATE_TEST_SUITE_P(Lines, UnloadLine, ::testing::ValuesIn(k_unload_lines),
                         [](const ::testing::TestParamInfo<UnloadLineCase>& p) { return std::string(p.param.name); });

// The card from BLASTER, or from a BLASTER= word that stands for it (the
// device driver has no environment): each load says what it plays on,
// and each unload leaves the PC for the next.
TEST(ResidentDriver, SaysWhichCardItPlaysOnOrWhyNone) {
    dostest::DosBoxRun run = over_driver("", bin("DRVCHECK.EXE"));
    run.before = {"QUAVOX.COM BLASTER=A220,I4,D1", "QUAVOX.COM /U", "QUAVOX.COM blaster=A220,I7", "QUAVOX.COM /U",
                  "QUAVOX.COM BLASTER=A280,I7,D1", "QUAVOX.COM /U", "QUAVOX.COM BLASTER=A220,I7,D1", "QUAVOX.COM /U",
                  "QUAVOX.COM"};
    run.sbtype = "sbpro2";
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(run);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    const std::string& said = on_dos.before_output;
    const char* lines[] = {
        "BLASTER: 'I4' is not understood: no sound\n",
        "BLASTER lacks the port, IRQ or DMA (A220 I7 D1): no sound\n",
        "No Sound Blaster answers at 280h: no sound, time kept by the timer\n",
        "Sound Blaster at 220h, IRQ 7, DMA 1, DSP 3.02: 8-bit stereo\n",
    };
    size_t at = 0;
    for (const char* line : lines) {
        size_t found = said.find(dostest::dos_text(line), at);
        ASSERT_NE(found, std::string::npos) << line << " in\n" << said;
        at = found;
    }
    EXPECT_EQ(said.find("cannot be unloaded"), std::string::npos) << said;
    // The last load took the variable DOSBox sets, and plays.
    EXPECT_NE(said.rfind("Sound Blaster at 220h, IRQ 7, DMA 1, DSP 3.02"), at) << said;
    EXPECT_EQ(on_dos.exit_code, 0);
}

TEST(ResidentDriver, TheBuildReportsAResidentSizeOfAFewKilobytes) {
    std::ifstream report(dostest::dos_bin_dir().parent_path() / "quavox-resident.txt");
    long bytes = 0;
    ASSERT_TRUE(report >> bytes) << "make dos writes it";
    EXPECT_GT(bytes, 256);  // more than the program segment prefix
    // The core and its mixing room, the card's DMA buffer room (4 KB) and
    // the handlers' stacks.
    EXPECT_LE(bytes, 24 * 1024);
}

}  // namespace
