/*
 * Checks three pieces of the installer on a simulated PC: splitting a typed destination, trying
 * out a drive, and waiting a few seconds. Each test builds an InstallMachine, puts an Install on
 * its machine and calls one function directly, without a full run. Results are read back from
 * in.state, the interrupt table, the default drive and the machine's clock.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "install_machine.h"

namespace {

using namespace install;

using install_test::InstallMachine;

TEST(SplitDestination, DriveNumberAndDirectoryView) {
    struct Case {
        const char* path;
        int result;
        int drive;
        const char* dir;
    };
    const Case cases[] = {
        {"C:\\QUAVOX", 1, 2, "\\QUAVOX"},
        {"A:\\", 1, 0, "\\"},
        {"D:", 1, 3, ""},
        {"Z:X", 1, 25, "X"},
        {"1:\\", 1, '1' - 'A', "\\"},  // sorts before A: a diskette destination
        {"\xe9:\\", 1, int(static_cast<signed char>('\xe9')) - 'A', "\\"},
        {"QUAVOX", 0, -99, nullptr},
        {"C", 0, -99, nullptr},
        {"", 0, -99, nullptr},
    };
    for (const Case& c : cases) {
        InstallMachine m;
        Install in(m.t.machine);
        // None of the accepted paths gives -99, so a refused path that still wrote a drive number
        // would show.
        in.state.dest_drive = -99;
        std::strcpy(in.state.dest_path, c.path);
        EXPECT_EQ(split_destination(in, in.state.dest_path), c.result) << c.path;
        EXPECT_EQ(in.state.dest_drive, c.drive) << c.path;
        if (!c.dir) continue;
        EXPECT_STREQ(in.state.dest_dir, c.dir) << c.path;
        // dest_dir has to point into dest_path, just past the colon, and not at a copy, so that a
        // later cut of dest_path shows in dest_dir too.
        EXPECT_EQ(in.state.dest_dir, in.state.dest_path + 2);
    }
}

class TestDrive : public ::testing::Test {
protected:
    void SetUp() override {
        pc::DriveConfig no_disk;
        no_disk.host_folder = m.a.str() + "/no-disk-here";
        m.t.machine.dos().mount(4, no_disk);  // E: with an empty drive
        // This is DOS's critical-error vector. It is read after Install is built, because members
        // are constructed before SetUp runs.
        saved = m.t.machine.interrupts().get_vector(0x24);
    }
    void expect_handler_put_back() {
        EXPECT_TRUE(machine::same_address(m.t.machine.interrupts().get_vector(0x24), saved));
        EXPECT_TRUE(m.t.machine.interrupts().enabled());
    }

    InstallMachine m;
    Install in{m.t.machine};
    machine::FarPtr saved{};
};

TEST_F(TestDrive, UsableDriveBecomesTheDefault) {
    EXPECT_EQ(test_drive(in, 2), 0);
    EXPECT_EQ(machine::dos_default_drive(m.t.machine), 2);
    expect_handler_put_back();
}

TEST_F(TestDrive, DriveWithoutADiskFailsQuietly) {
    int result = test_drive(in, 4);
    EXPECT_NE(result, 0);
    // The error type and drive as DOS gave them, with bit 15 set.
    EXPECT_EQ(result & 0x8000, 0x8000);
    // The low byte carries the drive number, 4 for E:, beside the set top bit.
    EXPECT_EQ(result & 0xFF, 4);
    EXPECT_EQ(machine::dos_default_drive(m.t.machine), 0);
    EXPECT_EQ(m.output(), "");  // DOS's own question never came
    expect_handler_put_back();
}

TEST_F(TestDrive, UnknownLetterFails) {
    for (int drive : {5, 25, 26, 40}) {
        EXPECT_NE(test_drive(in, drive), 0) << drive;
        EXPECT_EQ(machine::dos_default_drive(m.t.machine), 0);
    }
    EXPECT_EQ(m.output(), "");
    expect_handler_put_back();
}

TEST_F(TestDrive, DoesNotLeaveItsHandlerBehind) {
    size_t handlers = m.t.machine.interrupts().handler_count();
    // The drives are 2, 4, 2, 4, 2: three calls succeed and two fail, so both ways out must remove
    // what they put in.
    for (int i = 0; i < 5; ++i) test_drive(in, i % 2 ? 4 : 2);
    EXPECT_EQ(m.t.machine.interrupts().handler_count(), handlers);
}

// The pause ends at the third change of the clock's seconds, not after a full 3000 ms. From noon +
// 500 ms the changes come after 500, 1500 and 2500 ms, so the wait is 2500 ms.
TEST(Pause, LastsTwoToThreeSecondsOnTheMachineClock) {
    struct Case {
        uint64_t start_ms;
        uint64_t waited_ms;  // to within a step of the test clock
    };
    const uint64_t noon = 12 * 3600 * 1000ull;
    const uint64_t before_midnight = 24 * 3600 * 1000ull - 1100;  // 23:59:58.900
    const Case cases[] = {
        {noon, 3000},
        {noon + 500, 2500},
        {noon + 999, 2001},
        {before_midnight, 2100},  // the seconds start again from 0 on the way
    };
    for (const Case& c : cases) {
        InstallMachine m;
        m.t.time.advance(c.start_ms - noon);
        Install in(m.t.machine);
        pause_seconds(in, 3);
        uint64_t waited = m.t.time.now_ms() - c.start_ms;
        EXPECT_GE(waited, c.waited_ms) << c.start_ms;
        EXPECT_LE(waited, c.waited_ms + 20) << c.start_ms;
    }
}

}  // namespace
