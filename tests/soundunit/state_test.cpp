#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "soundunit/level_keeper.h"
#include "soundunit/state_file.h"
#include "support/status_waiter.h"
#include "unit_machine.h"

namespace {

using namespace driver;

using soundunit::k_output_rate_hz;
using soundunit::UnitOptions;
using unit_test::options_with;
using unit_test::TempDir;
using unit_test::UnitMachine;

UnitOptions kept_in(const std::string& dir) {
    return options_with([&](UnitOptions& o) { o.state_dir = dir; });
}

TEST(State, LevelIsKeptBetweenRuns) {
    TempDir dir;
    std::string folder = dir.file("deeper/quavox");  // made when first needed
    {
        UnitMachine first(kept_in(folder));
        EXPECT_EQ(first.status().level(), 127);  // nothing kept yet
        first.call(k_fn_set_level, 43);
        first.unit->flush_state();
        EXPECT_EQ(soundunit::load_level(folder), 43);  // kept while running, not only at the end
    }
    UnitMachine second(kept_in(folder));
    EXPECT_EQ(second.status().level(), 43);
    // A level the profile gives wins over the one kept, and is not kept itself.
    second.load(options_with([&](UnitOptions& o) {
        o.state_dir = folder;
        o.level = 7;
    }));
    EXPECT_EQ(second.status().level(), 7);
    second.unit.reset();
    EXPECT_EQ(soundunit::load_level(folder), 43);
    // Only the file itself and the lock are left: no temporary files.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        ++entries;
        EXPECT_TRUE(e.path().filename() == "level" || e.path().filename() == "output.lock") << e.path();
    }
    EXPECT_EQ(entries, 2);
}

TEST(State, QuickChangesEndWithTheLastOneKept) {
    TempDir dir;
    {
        UnitMachine b(kept_in(dir.path()));
        for (int level : {10, 20, 30, 40, 0, 127, 64}) b.call(k_fn_set_level, uint8_t(level));
    }
    EXPECT_EQ(soundunit::load_level(dir.path()), 64);
}

// A change held back from the keeper's thread (so that a key's frame can go
// out first) starts nothing; it is written once handed off, and a flush or
// the keeper's end writes one that never was.
TEST(State, AChangeHeldBackIsStillWritten) {
    enum class End { hand_off, flush, keeper_goes };
    for (End end : {End::hand_off, End::flush, End::keeper_goes}) {
        SCOPED_TRACE(int(end));
        TempDir dir;
        {
            soundunit::LevelKeeper keeper(dir.path());
            keeper.load();
            EXPECT_TRUE(keeper.keep(40, false));
            EXPECT_FALSE(keeper.keep(41, false));  // the thread is owed one word, not two
            EXPECT_EQ(soundunit::load_level(dir.path()), -1);
            if (end == End::hand_off) {
                keeper.hand_off();
                bool written = false;
                for (int i = 0; i < 1000 && !written; ++i) {
                    written = soundunit::load_level(dir.path()) == 41;
                    if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                EXPECT_TRUE(written);
            }
            if (end == End::flush) {
                keeper.flush();
                EXPECT_EQ(soundunit::load_level(dir.path()), 41);
            }
        }
        EXPECT_EQ(soundunit::load_level(dir.path()), 41);
    }
}

// Changes are gathered, not written one by one, yet a run that goes on
// without ending or flushing still gets the newest level into the file.
TEST(State, ChangesAreWrittenWhileTheUnitRunsWithoutAFlush) {
    TempDir dir;
    UnitMachine b(kept_in(dir.path()));
    for (int level : {10, 20, 30}) b.call(k_fn_set_level, uint8_t(level));
    bool written = false;
    for (int i = 0; i < 1000 && !written; ++i) {
        written = soundunit::load_level(dir.path()) == 30;
        if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(written);
    EXPECT_EQ(b.unit->last_error(), "");
}

TEST(State, LevelWrittenInPlaceIsKeptWhenTheUnitGoes) {
    TempDir dir;
    {
        UnitMachine b(kept_in(dir.path()));
        b.machine.memory().write8(machine::linear(b.info.status) + k_status_level, 60);
    }
    EXPECT_EQ(soundunit::load_level(dir.path()), 60);
}

TEST(State, UnreadableFileCountsAsNoState) {
    const char* contents[] = {"", "garbage", "level=", "level=300", "level=12x", "level=-1", "level=1234",
                              "\x01\x02\xff", "level=20\nmore"};
    for (const char* text : contents) {
        TempDir dir;
        std::ofstream(soundunit::level_file_path(dir.path()), std::ios::binary) << text;
        EXPECT_EQ(soundunit::load_level(dir.path()), -1) << text;
        UnitMachine b(kept_in(dir.path()));
        EXPECT_EQ(b.status().level(), 127) << text;
        b.call(k_fn_set_level, 20);  // and is replaced whole at the next change
        b.unit->flush_state();
        EXPECT_EQ(soundunit::load_level(dir.path()), 20) << text;
    }
}

TEST(State, FolderThatCannotBeMadeIsReportedAndTheUnitPlaysOn) {
    TempDir dir;
    std::ofstream(dir.file("a-file")) << "x";
    UnitMachine b(kept_in(dir.file("a-file/quavox")));
    EXPECT_EQ(b.status().engaged(), 0);  // nobody else can hold a lock there either
    b.call(k_fn_set_level, 30);
    EXPECT_EQ(b.status().level(), 30);
    b.unit->flush_state();
    EXPECT_NE(b.unit->last_error().find("state folder"), std::string::npos);
}

// A FIFO or a device in the state folder is never opened to wait on: the
// unit starts with no level kept, plays on, and leaves the thing as it was.
TEST(State, FilesThatAreNotRegularFilesAreLeftAlone) {
    struct Case {
        const char* name;  // in the state folder
        bool fifo;         // else a link to a device
        const char* error;  // what the next save says; empty: nothing
    };
    const Case cases[] = {
        {"level", true, "not a regular file"},
        {"output.lock", true, ""},
        {"level", false, ""},  // the link itself is replaced, not the device
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.file(c.name);
        if (c.fifo) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink("/dev/zero", path);
        }
        EXPECT_EQ(soundunit::load_level(dir.path()), -1) << c.name;
        UnitMachine b(kept_in(dir.path()));
        EXPECT_EQ(b.status().level(), 127) << c.name;
        b.call(k_fn_set_level, 30);
        EXPECT_EQ(b.status().level(), 30) << c.name;
        b.unit->flush_state();
        if (c.error[0]) {
            EXPECT_NE(b.unit->last_error().find(c.error), std::string::npos) << c.name << ": " << b.unit->last_error();
        } else {
            EXPECT_EQ(b.unit->last_error(), "") << c.name;
        }
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        if (c.fifo) {
            EXPECT_TRUE(S_ISFIFO(st.st_mode)) << c.name;
        } else {
            EXPECT_EQ(soundunit::load_level(dir.path()), 30) << c.name;
        }
    }
}

// A write that fails part way (here the process may write no more than a
// few bytes to any file) leaves the level kept before and no temporary file.
TEST(State, AFailedWriteLeavesTheOldLevelAndNoTemporaryFile) {
    TempDir dir;
    ASSERT_EQ(soundunit::save_level(dir.path(), 43), "");
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit tiny = before;
    tiny.rlim_cur = 3;
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    std::string error = soundunit::save_level(dir.path(), 100);
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, old_handler);

    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(soundunit::load_level(dir.path()), 43);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"level"});
}

TEST(State, OutputHeldByAnotherUnitIsEngagedUntilItGoes) {
    TempDir dir;
    auto first = std::make_unique<UnitMachine>(kept_in(dir.path()));
    UnitMachine second(kept_in(dir.path()));
    EXPECT_EQ(first->status().engaged(), 0);
    EXPECT_EQ(second.status().engaged(), 1);
    // The lock is tried again on a thread of the unit's own, with no output
    // running; the program hears of the change through the status listener.
    support::StatusWaiter waiter(*second.unit);
    second.unit->advance(k_output_rate_hz);
    EXPECT_EQ(second.status().engaged(), 1);
    first.reset();
    ASSERT_TRUE(waiter.wait());
    EXPECT_EQ(second.status().engaged(), 0);
    EXPECT_EQ(waiter.calls(), 1);
}

// The session's runtime folder holds the lock: units that keep their levels
// apart still share the one output, and no lock file is left with a level.
TEST(State, TheLockLivesInTheRuntimeFolderWhenThereIsOne) {
    TempDir dir;
    auto in = [&](const std::string& state) {
        return options_with([&](UnitOptions& o) {
            o.state_dir = dir.file(state);
            o.lock_dir = dir.file("runtime/quavox");
        });
    };
    UnitMachine first(in("state-a"));
    UnitMachine second(in("state-b"));
    EXPECT_EQ(first.status().engaged(), 0);
    EXPECT_EQ(second.status().engaged(), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.file("runtime/quavox/output.lock")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("state-a/output.lock")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("state-b/output.lock")));
}

TEST(State, UnitThatDoesNotPlayThroughTheHostOutputLeavesItAlone) {
    TempDir dir;
    UnitMachine holder(kept_in(dir.path()));
    UnitMachine b(options_with([&](UnitOptions& o) {
        o.state_dir = dir.path();
        o.holds_host_output = false;
    }));
    EXPECT_EQ(b.status().engaged(), 0);
    UnitMachine third(kept_in(dir.path()));
    EXPECT_EQ(third.status().engaged(), 1);  // the first one still holds it
}

TEST(State, EngagedByTheProfileStaysEngaged) {
    TempDir dir;
    UnitMachine b(options_with([&](UnitOptions& o) {
        o.state_dir = dir.path();
        o.engaged = true;
    }));
    b.unit->advance(k_output_rate_hz);
    EXPECT_EQ(b.status().engaged(), 1);
}

}  // namespace
