// QUAVOX.SYS, the device driver, loaded as DOS loads a CONFIG.SYS DEVICE=
// line (DEVLOAD.EXE: DOSBox runs no CONFIG.SYS): a client sees the same
// values and status block after every call as over QUAVOX.COM with the
// same words, LISTEN finds it, and a refused init keeps nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

#include "dosbox.h"

namespace {

std::string bin(const char* name) { return dostest::dos_program(name); }

dostest::DosBoxRun over(const std::string& load_line, const char* program) {
    dostest::DosBoxRun run;
    run.program = bin(program);
    run.files = {bin("QUAVOX.COM"), bin("QUAVOX.SYS"), bin("DEVLOAD.EXE"), bin("TSRCHECK.EXE")};
    run.before = {load_line};
    return run;
}

// Takes the first word of a report in the parent of the DOS programs' folder. If the report is
// missing the string stays empty, so the load message expected by the tests lacks its number and
// the comparison fails.
std::string resident_size(const char* report) {
    std::string size;
    std::ifstream(dostest::dos_bin_dir().parent_path() / report) >> size;
    return size;
}

// The name ends the generated test's name, so it may hold only letters, digits and underscores and
// must differ from row to row.
struct WordsCase {
    const char* name;
    const char* words;
};

// GoogleTest finds this by the argument's type; without it a failing row would be shown as the raw
// bytes of its pointers.
void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.name; }

const WordsCase k_words[] = {
    {"as_install_writes_them", "LPT2 IRQ5 VOICES2   NOPITCH"},
    {"one_voice_level_playing", "lpt3 VOICES1 LEVEL=40 PLAYING"},
};

class DeviceDriver : public ::testing::TestWithParam<WordsCase> {};

TEST_P(DeviceDriver, AnswersAClientAsTheResidentProgramDoes) {
    const WordsCase& c = GetParam();
    dostest::DosBoxResult as_device = dostest::run_in_dosbox(over(std::string("DEVLOAD.EXE QUAVOX.SYS ") + c.words, "DRVCHECK.EXE"));
    ASSERT_TRUE(as_device.finished) << as_device.problem;
    dostest::DosBoxResult as_program = dostest::run_in_dosbox(over(std::string("QUAVOX.COM ") + c.words, "DRVCHECK.EXE"));
    ASSERT_TRUE(as_program.finished) << as_program.problem;
    EXPECT_EQ(as_device.before_output,
              dostest::dos_text("Quavox Stereo driver loaded: " + resident_size("quavox-sys-resident.txt") +
                                " bytes resident\n"
                                "No BLASTER setting: no sound, time kept by the timer\n"));
    // Two empty outputs, or two that broke off early at the same place, would also be equal.
    // Finding this line first shows that the client got as far as its level calls.
    EXPECT_NE(as_device.output.find("set_level 200: "), std::string::npos) << as_device.output;
    EXPECT_EQ(as_device.output, as_program.output);
    EXPECT_EQ(as_device.exit_code, 0);
}

INSTANTIATE_TEST_SUITE_P(Words, DeviceDriver, ::testing::ValuesIn(k_words),
                         [](const ::testing::TestParamInfo<WordsCase>& p) { return std::string(p.param.name); });

TEST(DeviceDriverOnDos, ListenFindsIt) {
    dostest::DosBoxRun run = over("DEVLOAD.EXE QUAVOX.SYS LPT1 IRQ7 VOICES4   PITCH", "LISTEN.EXE");
    run.input = "\x1b";  // Esc ends it
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(run);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    EXPECT_EQ(on_dos.output.find("is not loaded"), std::string::npos) << on_dos.output;
    EXPECT_EQ(on_dos.exit_code, 0);
}

// A bad word: the host's message, and the memory all back. Loaded, the
// driver is found by a second load of either form and cannot be unloaded.
TEST(DeviceDriverOnDos, ABadWordKeepsNothingAndALoadedOneStays) {
    // The line given here loads nothing: it reports the free memory before the refused load, and
    // the same command after it gives the figure to compare. The good load has to come after both,
    // since it keeps memory.
    dostest::DosBoxRun run = over("TSRCHECK.EXE FREE", "DRVCHECK.EXE");
    run.before.insert(run.before.end(), {"DEVLOAD.EXE QUAVOX.SYS LPT9", "TSRCHECK.EXE FREE", "DEVLOAD.EXE QUAVOX.SYS",
                                         "DEVLOAD.EXE QUAVOX.SYS", "QUAVOX.COM", "QUAVOX.COM /U"});
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(run);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    std::string out = on_dos.before_output;
    size_t first = out.find("largest free block ");
    // With no match at all, first is npos and first + 1 wraps to 0; this search then finds nothing
    // either, so checking second alone covers both.
    size_t second = out.find("largest free block ", first + 1);
    ASSERT_NE(second, std::string::npos) << out;
    EXPECT_EQ(out.substr(first, out.find('\n', first) - first), out.substr(second, out.find('\n', second) - second));
    EXPECT_NE(out.find("QUAVOX: 'LPT9' is not a driver option (LPTn IRQn VOICESn PITCH NOPITCH LEVEL=N ENGAGED "
                       "PLAYING FACTOR=N, or none)\r\nDEVLOAD: the driver's init refused it\r\n"),
              std::string::npos)
        << out;
    // The output of four commands in one string, which pins their order and that nothing is
    // printed between them: the load, a second load as a device, one as a program, and the refused
    // /U.
    EXPECT_NE(out.find(dostest::dos_text("Quavox Stereo driver loaded: " + resident_size("quavox-sys-resident.txt") +
                                         " bytes resident\n"
                                         "No BLASTER setting: no sound, time kept by the timer\n"
                                         "Quavox Stereo driver is already loaded\nDEVLOAD: the driver's init refused it\n"
                                         "Quavox Stereo driver is already loaded\n"
                                         "Quavox Stereo driver cannot be unloaded: it was loaded from CONFIG.SYS\n")),
              std::string::npos)
        << out;
    EXPECT_EQ(on_dos.exit_code, 0) << on_dos.output;
}

// No environment at init: the DEVICE= line names the card, and the driver
// keeps time by what it plays.
TEST(DeviceDriverOnDos, PlaysOnTheCardItsLineNames) {
    dostest::DosBoxRun run = over("DEVLOAD.EXE QUAVOX.SYS LPT1 BLASTER=A220,I7,D1,H5 VOICES4", "DRVCHECK.EXE");
    run.arguments = "TIME 8000 8000 1";
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(run);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    EXPECT_NE(on_dos.before_output.find("Sound Blaster at 220h, IRQ 7, DMA 5, DSP 4.05: 16-bit stereo"), std::string::npos)
        << on_dos.before_output;
    // Both start at values the checks below reject, -1 and 1, so neither can pass without having
    // been read from the output.
    int ticks = -1;
    unsigned playing = 1;
    ASSERT_EQ(std::sscanf(on_dos.output.c_str(), "ticks %d playing %u", &ticks, &playing), 2) << on_dos.output;
    EXPECT_EQ(playing, 0u);
    EXPECT_GE(ticks, 17);
    EXPECT_LE(ticks, 20);
}

}  // namespace
