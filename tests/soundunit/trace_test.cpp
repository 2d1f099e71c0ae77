/*
 * Checks the text trace of driver calls by reading the file back while the unit still runs. The
 * trace file is opened when UnitMachine loads the unit, and each call adds its line before it
 * returns. A file that cannot be opened is reported and playing goes on, whereas a failed write
 * ends the program.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "soundunit/trace.h"
#include "unit_machine.h"

namespace {

using namespace driver;

using soundunit::UnitOptions;
using unit_test::options_with;
using unit_test::TempDir;
using unit_test::UnitMachine;

// Opens the file anew each time, so it sees what has reached the file and not what a writer still
// buffers.
std::string read_all(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Trace, OneLinePerCallAsEachCallIsMade) {
    TempDir dir;
    std::string path = dir.file("trace.txt");
    UnitMachine b(options_with([&](UnitOptions& o) { o.trace_file = path; }));
    // Calls with a name are traced in decimal with the arguments they use; 05 and FF have none and
    // appear as raw hex bytes in the order function, al, bl, bh.
    struct Case {
        int function, al, bl, bh;
        const char* line;
    } cases[] = {
        {0x01, 20, 0, 0, "set_level 20"},
        {0x02, 1, 0, 0, "enable_output 1"},
        {0x03, 0, 0, 0, "stop_all"},
        {0x04, 45, 0, 0, "set_timer 45"},
        {0x08, 0, 255, 0, "start_voice 0 255"},
        {0x09, 1, 0, 0, "stop_voice 1"},
        {0x0D, 0, 64, 0, "voice_control 0 64"},
        {0x10, 1, 1, 0, "set_repeat 1 1"},
        {0x05, 0x0A, 0xBC, 0x7F, "call 05 0A BC 7F"},
        {0xFF, 0, 0, 0, "call FF 00 00 00"},
    };
    std::string expected;
    for (const Case& c : cases) {
        b.call(c.function, uint8_t(c.al), uint8_t(c.bl), uint8_t(c.bh));
        expected += std::string(c.line) + "\n";
        // Readable by others at once, while the program runs.
        EXPECT_EQ(read_all(path), expected) << c.line;
    }
    // The sound's address goes through an entry of its own, not through call, and is traced as
    // segment:offset in hex.
    driver_set_sound(b.machine, machine::FarPtr{0x1A2B, 0x0014});
    EXPECT_EQ(read_all(path), expected + "set_sound 1A2B:0014\n");
    EXPECT_EQ(b.unit->last_error(), "");
}

TEST(Trace, AppendsToWhatTheFileHeld) {
    TempDir dir;
    std::string path = dir.file("trace.txt");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // unit opens the file.
    std::ofstream(path) << "earlier run\n";
    UnitMachine b(options_with([&](UnitOptions& o) { o.trace_file = path; }));
    b.call(0x03, 0);
    EXPECT_EQ(read_all(path), "earlier run\nstop_all\n");
}

TEST(Trace, FileThatCannotBeOpenedIsReportedAndTheUnitPlaysOn) {
    TempDir dir;
    UnitMachine b(options_with([&](UnitOptions& o) { o.trace_file = dir.file("no-such-folder/trace.txt"); }));
    EXPECT_NE(b.unit->last_error().find("trace"), std::string::npos);
    b.call(0x01, 30);
    EXPECT_EQ(b.status().level(), 30);
}

// The first line that cannot be written ends the program at that call, as
// DOS ends one: a trace with calls missing would mislead whoever reads it.
TEST(Trace, FirstLineThatCannotBeWrittenEndsTheProgram) {
    // Opening /dev/full succeeds and each write to it fails for lack of space, so no error shows
    // until the first call.
    UnitMachine b(options_with([&](UnitOptions& o) { o.trace_file = "/dev/full"; }));
    EXPECT_EQ(b.unit->last_error(), "");
    EXPECT_FALSE(b.unit->trace_failed());
    try {
        b.call(0x01, 30);
        ADD_FAILURE() << "the call returned";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, soundunit::k_exit_trace_failed);
    }
    EXPECT_TRUE(b.unit->trace_failed());
    EXPECT_EQ(b.unit->last_error(), "cannot write the trace file: No space left on device");
    // The line is written before the call is carried out, so the level keeps its starting value.
    EXPECT_EQ(b.status().level(), 127);  // the call did not take effect

    soundunit::Trace trace;
    ASSERT_EQ(trace.open("/dev/full"), "");
    EXPECT_NE(trace.write_line("stop_all"), "");
    EXPECT_EQ(trace.write_line("stop_all"), "");  // closed after the failure: nothing more is tried
}

}  // namespace
