// QUAVOX.COM's trace (TRACE=FILE) against the host's (QUAVOX_TRACE): the
// same client's calls give the same lines; calls made while DOS is busy
// are written when the program ends, and those a full buffer could not
// keep are said. And what /U needs: it is refused while another program
// has hooked a vector after the driver, and gives all its memory back,
// the vectors, the PICs' masks and a stopped card.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dosbox.h"
#include "pc/machine.h"
#include "programs/driver_script.h"
#include "soundunit/sound_unit.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace {

std::string bin(const char* name) { return dostest::dos_program(name); }

std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

dostest::DosBoxRun traced(const char* program, const std::string& arguments) {
    dostest::DosBoxRun run;
    run.program = bin(program);
    run.arguments = arguments;
    run.files = {bin("QUAVOX.COM")};
    run.before = {"QUAVOX.COM LPT2 VOICES2 TRACE=D:\\TRACE.TXT"};
    run.kept = {"TRACE.TXT"};
    return run;
}

TEST(DriverTrace, TheSameCallsGiveTheHostsLinesAppendedToTheFile) {
    support::TempFolder work;
    std::string host_trace = work.at("host.txt").string();
    {
        support::TestMachine t;
        soundunit::UnitOptions options;
        options.holds_host_output = false;
        options.port = 2;
        options.voices = 2;
        options.trace_file = host_trace;
        soundunit::SoundUnit unit(t.machine, options);
        pc::run_program(
            t.machine, [](machine::Machine& m, int, char**) { return driver_script::run_calls(m); }, {"DRVCHECK"});
    }
    std::string on_host = read_all(host_trace);
    ASSERT_GT(lines_of(on_host).size(), 15u) << on_host;

    work.write_file("TRACE.TXT", "an earlier run\n");
    dostest::DosBoxRun run = traced("DRVCHECK.EXE", "");
    run.files.push_back(work.at("TRACE.TXT").string());
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(run);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    EXPECT_EQ(on_dos.exit_code, 0);
    EXPECT_EQ(dostest::without_sound_addresses(on_dos.kept["TRACE.TXT"]), "an earlier run\n" + dostest::without_sound_addresses(on_host));
    EXPECT_NE(on_dos.kept["TRACE.TXT"].find("set_sound "), std::string::npos);
}

struct BusyCase {
    const char* name;
    int calls;
};

void PrintTo(const BusyCase& c, std::ostream* os) { *os << c.name; }

const BusyCase k_busy[] = {
    {"all_kept", 3},
    {"more_than_the_buffer_holds", 400},
};

class DriverTraceWhileDosIsBusy : public ::testing::TestWithParam<BusyCase> {};

// The calls wait in the buffer and are written when the program ends; the
// ones that did not fit are said after those that did, never dropped.
TEST_P(DriverTraceWhileDosIsBusy, LinesAreWrittenWhenTheProgramEnds) {
    const BusyCase& c = GetParam();
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(traced("TSRCHECK.EXE", "BUSY " + std::to_string(c.calls)));
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    EXPECT_EQ(on_dos.exit_code, 0);
    std::vector<std::string> lines = lines_of(on_dos.kept["TRACE.TXT"]);
    ASSERT_FALSE(lines.empty());
    size_t kept = 0;
    while (kept < lines.size() && lines[kept] == "set_level " + std::to_string(kept % 128)) ++kept;
    if (c.calls < 10) {
        EXPECT_EQ(kept, size_t(c.calls));
        EXPECT_EQ(lines.size(), kept);
        return;
    }
    EXPECT_GT(kept, 10u);
    ASSERT_EQ(lines.size(), kept + 1) << on_dos.kept["TRACE.TXT"];
    EXPECT_EQ(lines[kept], "... " + std::to_string(c.calls - int(kept)) + " calls lost: the trace buffer was full");
}

INSTANTIATE_TEST_SUITE_P(Calls, DriverTraceWhileDosIsBusy, ::testing::ValuesIn(k_busy),
                         [](const ::testing::TestParamInfo<BusyCase>& p) { return std::string(p.param.name); });

TEST(DriverTrace, ABadTraceWordOrFileLeavesNothingResident) {
    dostest::DosBoxRun run;
    run.program = bin("DRVCHECK.EXE");
    run.files = {bin("QUAVOX.COM")};
    run.before = {"QUAVOX.COM TRACE=", "QUAVOX.COM TRACE=D:\\A.TXT trace=D:\\B.TXT", "QUAVOX.COM TRACE=D:\\NO\\T.TXT"};
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(run);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    EXPECT_EQ(on_dos.before_output,
              dostest::dos_text("QUAVOX: 'TRACE=' is not a driver option (LPTn IRQn VOICESn PITCH NOPITCH LEVEL=N "
                                "ENGAGED PLAYING FACTOR=N, or TRACE=FILE or /U)\n"
                                "QUAVOX: 'trace=D:\\B.TXT' sets the trace file a second time\n"
                                "QUAVOX: cannot open the trace file D:\\NO\\T.TXT\n"));
    EXPECT_EQ(on_dos.output, dostest::dos_text("no driver\n"));
}

struct HookCase {
    const char* name;
    const char* load;
    const char* vector;  // hooked after the driver, in hex
    const char* unload_said;
    const char* client_sees;  // what DRVCHECK prints of the driver
    int client_exit_code;
};

void PrintTo(const HookCase& c, std::ostream* os) { *os << c.name; }

constexpr char k_hooked_after[] = "Quavox Stereo driver cannot be unloaded: another program has hooked a vector after it\r\n";
constexpr char k_from_config_sys[] = "Quavox Stereo driver cannot be unloaded: it was loaded from CONFIG.SYS\r\n";
constexpr char k_driver_values[] = "values 1 7 4 1 101 127";
// A client finds the driver where vector 65h leads, and there it is not.
constexpr char k_no_driver[] = "no driver\r\n";

const HookCase k_hooks[] = {
    {"the_timer_tick", "QUAVOX.COM", "1C", k_hooked_after, k_driver_values, 0},
    {"dos_while_tracing", "QUAVOX.COM TRACE=D:\\TRACE.TXT", "21", k_hooked_after, k_driver_values, 0},
    // DOSBox's card is at IRQ 7, vector 0Fh.
    {"the_card_interrupt", "QUAVOX.COM", "0F", k_hooked_after, k_driver_values, 0},
    {"the_driver_interrupt", "QUAVOX.COM", "65", k_hooked_after, k_no_driver, 1},
    {"the_driver_interrupt_of_the_device_driver", "DEVLOAD.EXE QUAVOX.SYS", "65", k_from_config_sys, k_no_driver, 1},
};

class UnloadAfterAHook : public ::testing::TestWithParam<HookCase> {};

// The driver stays, and a second load finds it there rather than putting
// another copy in memory.
TEST_P(UnloadAfterAHook, IsRefusedAndTheDriverStays) {
    const HookCase& c = GetParam();
    dostest::DosBoxRun run;
    run.program = bin("DRVCHECK.EXE");
    run.files = {bin("QUAVOX.COM"), bin("QUAVOX.SYS"), bin("DEVLOAD.EXE"), bin("TSRCHECK.EXE")};
    run.before = {c.load, std::string("TSRCHECK.EXE HOOK ") + c.vector, "QUAVOX.COM /U", "QUAVOX.COM"};
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(run);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    EXPECT_NE(on_dos.before_output.find(std::string(c.unload_said) + "Quavox Stereo driver is already loaded\r\n"),
              std::string::npos)
        << on_dos.before_output;
    EXPECT_NE(on_dos.output.find(c.client_sees), std::string::npos) << on_dos.output;
    EXPECT_EQ(on_dos.exit_code, c.client_exit_code) << on_dos.output;
}

INSTANTIATE_TEST_SUITE_P(Vectors, UnloadAfterAHook, ::testing::ValuesIn(k_hooks),
                         [](const ::testing::TestParamInfo<HookCase>& p) { return std::string(p.param.name); });

// The driver keeps time on 1Ch, not on the timer's own 08h: a program
// that hooked 08h after it and passes each tick on leaves the driver's
// time as it was, cuts no chain of the driver's, and /U goes on.
TEST(UnloadAfterAHookOfTheTimer, GoesOn) {
    dostest::DosBoxRun run;
    run.program = bin("DRVCHECK.EXE");
    run.arguments = "TIME 8000 8000 1";
    run.files = {bin("QUAVOX.COM"), bin("TSRCHECK.EXE"), bin("DRVCHECK.EXE")};
    run.before = {"QUAVOX.COM BLASTER=NONE", "TSRCHECK.EXE HOOK 08"};
    run.after = {"D:\\QUAVOX.COM /U >> D:\\AFTER.TXT", "D:\\DRVCHECK.EXE >> D:\\AFTER.TXT"};
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(run);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    int ticks = -1;
    unsigned playing = 1;
    ASSERT_EQ(std::sscanf(on_dos.output.c_str(), "ticks %d playing %u", &ticks, &playing), 2) << on_dos.output;
    EXPECT_EQ(playing, 0u);
    EXPECT_GE(ticks, 17);  // a second at 18.2 ticks a second
    EXPECT_LE(ticks, 20);
    EXPECT_EQ(on_dos.after_output, "Quavox Stereo driver unloaded\r\nno driver\r\n");
}

// The largest free block before the load, while resident and after /U.
std::vector<long> free_blocks(const std::string& output) {
    std::vector<long> sizes;
    std::regex line("largest free block ([0-9]+) paragraphs");
    for (std::sregex_iterator i(output.begin(), output.end(), line), end; i != end; ++i)
        sizes.push_back(std::stol((*i)[1]));
    return sizes;
}

TEST(UnloadGivesMemoryBack, AllOfItWithOrWithoutATrace) {
    std::string size;
    std::ifstream(dostest::dos_bin_dir().parent_path() / "quavox-resident.txt") >> size;
    for (const char* load : {"QUAVOX.COM", "QUAVOX.COM TRACE=D:\\TRACE.TXT"}) {
        dostest::DosBoxRun run;
        run.program = bin("TSRCHECK.EXE");
        run.arguments = "FREE";
        run.files = {bin("QUAVOX.COM"), bin("TSRCHECK.EXE")};
        run.before = {"TSRCHECK.EXE FREE", load, "TSRCHECK.EXE FREE", "QUAVOX.COM /U"};
        dostest::DosBoxResult on_dos = dostest::run_in_dosbox(run);
        ASSERT_TRUE(on_dos.finished) << on_dos.problem;
        std::vector<long> sizes = free_blocks(on_dos.before_output + on_dos.output);
        ASSERT_EQ(sizes.size(), 3u) << on_dos.before_output << on_dos.output;
        EXPECT_LE(sizes[1], sizes[0] - std::stol(size) / 16) << load;
        EXPECT_EQ(sizes[2], sizes[0]) << load;
        EXPECT_NE(on_dos.before_output.find("Quavox Stereo driver unloaded"), std::string::npos) << load;
    }
}

struct GiveBackCase {
    const char* name;
    const char* sbtype;
    const char* dma;  // the channel the card plays on; null: no card
};

void PrintTo(const GiveBackCase& c, std::ostream* os) { *os << c.name; }

const GiveBackCase k_give_backs[] = {
    {"a_16_bit_card", "sb16", "5"},
    {"an_8_bit_card", "sbpro2", "1"},
    {"no_card", "none", nullptr},
};

// The card's vector (IRQ 7: 0Fh), the tick's and the driver's, then the
// PICs' masks, as TSRCHECK prints them.
constexpr char k_show_vectors[] = "VECTORS 0F 1C 65";

std::vector<std::string> matches(const std::string& text, const char* pattern) {
    std::vector<std::string> found;
    std::regex line(pattern);
    for (std::sregex_iterator i(text.begin(), text.end(), line), end; i != end; ++i) found.push_back((*i)[0]);
    return found;
}

class UnloadGivesBack : public ::testing::TestWithParam<GiveBackCase> {};

TEST_P(UnloadGivesBack, TheVectorsThePicMaskAndAStoppedCard) {
    const GiveBackCase& c = GetParam();
    std::string dma = c.dma ? std::string("TSRCHECK.EXE DMA ") + c.dma : "";
    dostest::DosBoxRun run;
    run.sbtype = c.sbtype;
    run.program = bin("TSRCHECK.EXE");
    run.arguments = k_show_vectors;
    run.files = {bin("QUAVOX.COM"), bin("TSRCHECK.EXE")};
    std::string show = std::string("TSRCHECK.EXE ") + k_show_vectors;
    run.before = {show, "QUAVOX.COM", show};
    if (c.dma) {
        run.before.insert(run.before.begin() + 1, dma);
        run.before.push_back(dma);
        run.after = {"D:\\" + dma + " >> D:\\AFTER.TXT"};
    }
    run.before.push_back("QUAVOX.COM /U");
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(run);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    ASSERT_NE(on_dos.before_output.find("Quavox Stereo driver unloaded"), std::string::npos) << on_dos.before_output;

    const char* vector_line = "(0F|1C|65) [0-9a-f]{4}:[0-9a-f]{4}|PIC masks [0-9A-F]{2} [0-9A-F]{2}";
    std::vector<std::string> before = matches(on_dos.before_output, vector_line);
    std::vector<std::string> after = matches(on_dos.output, vector_line);
    ASSERT_EQ(before.size(), 8u) << on_dos.before_output;
    std::vector<std::string> at_load(before.begin(), before.begin() + 4), resident(before.begin() + 4, before.end());
    EXPECT_EQ(after, at_load) << on_dos.before_output << on_dos.output;
    // While resident, the driver's own vectors were in place: the check
    // sees what /U has to put back.
    EXPECT_NE(resident[1], at_load[1]);
    EXPECT_NE(resident[2], at_load[2]);
    if (!c.dma) {
        EXPECT_EQ(resident[0], at_load[0]);
        return;
    }
    EXPECT_NE(resident[0], at_load[0]);
    unsigned pic1 = 0xFF, pic2 = 0xFF;
    ASSERT_EQ(std::sscanf(resident[3].c_str(), "PIC masks %X %X", &pic1, &pic2), 2) << resident[3];
    EXPECT_EQ(pic1 & 0x80, 0u) << "IRQ 7 unmasked while resident";

    // DOSBox's 8-bit card also ends its transfer at the speaker-off that
    // follows the stop: there the count shows the card stopped, not which
    // command stopped it.
    std::string counts = on_dos.before_output + on_dos.after_output;
    std::string channel = std::string("DMA ") + c.dma + " count ";
    EXPECT_EQ(matches(counts, "DMA [0-9] count [a-z]+"),
              (std::vector<std::string>{channel + "stays", channel + "moves", channel + "stays"}))
        << counts;
}

INSTANTIATE_TEST_SUITE_P(Cards, UnloadGivesBack, ::testing::ValuesIn(k_give_backs),
                         [](const ::testing::TestParamInfo<GiveBackCase>& p) { return std::string(p.param.name); });

}  // namespace
