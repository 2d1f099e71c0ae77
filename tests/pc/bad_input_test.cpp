// The host changing under DOS between two calls: a drive's folder removed
// or put back, the current directory taken away, a listed file replaced by
// a folder or a FIFO. Each call gives a clear DOS result, never blocks, and
// never reaches outside the drive.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using support::TempFolder;
using support::TestMachine;

class DriveGoesAway : public ::testing::Test {
protected:
    void SetUp() override {
        drive_ = base_.make_folder("disk");
        pc::DriveConfig config;
        config.host_folder = drive_.string();
        m.dos().mount(3, config);  // D:
        base_.make_folder("c");
        config.host_folder = base_.at("c").string();
        m.dos().mount(2, config);
        machine::dos_select_drive(m, 2);
        // Fail every critical error, as a program's handler would.
        machine::FarPtr h = t.machine.interrupts().add_handler([this](machine::Regs& r) {
            ++critical_errors;
            r.set_al(3);
        });
        t.machine.interrupts().set_vector(0x24, h);
    }
    void remove_disk() { fs::remove_all(drive_); }

    TestMachine t;
    machine::Machine& m = t.machine;
    TempFolder base_;
    fs::path drive_;
    int critical_errors = 0;
};

TEST_F(DriveGoesAway, CallsAfterTheFolderWentFailAsNotReadyUntilItIsBack) {
    base_.write_file("disk/SOUNDS/A.QV1", "abc");
    ASSERT_TRUE(machine::dos_change_directory(m, "D:\\SOUNDS"));
    machine::FindData dta;
    ASSERT_TRUE(machine::dos_find_first(m, "D:*.QV?", 0, dta));
    remove_disk();

    EXPECT_EQ(machine::dos_open(m, "D:A.QV1", machine::k_open_read), -1);
    EXPECT_EQ(machine::dos_last_error(m), machine::k_err_not_ready);
    EXPECT_FALSE(machine::dos_change_directory(m, "D:\\"));
    EXPECT_EQ(machine::dos_last_error(m), machine::k_err_not_ready);
    EXPECT_FALSE(machine::dos_find_first(m, "D:*.*", 0, dta));
    EXPECT_EQ(machine::dos_create(m, "D:NEW.TXT", 0), -1);
    EXPECT_FALSE(machine::dos_make_directory(m, "D:\\NEW"));
    EXPECT_EQ(critical_errors, 5);
    EXPECT_FALSE(fs::exists(drive_));  // nothing was made in its place

    // The same disk back in: the directory DOS kept is there again.
    base_.write_file("disk/SOUNDS/A.QV1", "abc");
    int h = machine::dos_open(m, "D:A.QV1", machine::k_open_read);
    ASSERT_GE(h, 0);
    char buf[4] = {};
    EXPECT_EQ(machine::dos_read(m, h, buf, 3), 3);
    EXPECT_STREQ(buf, "abc");
    machine::dos_close(m, h);
}

TEST_F(DriveGoesAway, AFileOpenWhenTheFolderWentIsReadToItsEndAndClosed) {
    base_.write_file("disk/A.QV1", std::string(1000, 'x'));
    int h = machine::dos_open(m, "D:\\A.QV1", machine::k_open_read);
    ASSERT_GE(h, 0);
    char buf[600];
    EXPECT_EQ(machine::dos_read(m, h, buf, 600), 600);
    remove_disk();
    EXPECT_EQ(machine::dos_read(m, h, buf, 600), 400);
    EXPECT_EQ(machine::dos_read(m, h, buf, 600), 0);
    EXPECT_EQ(machine::dos_close(m, h), 1);
    EXPECT_EQ(machine::dos_close(m, h), 0);
    EXPECT_EQ(machine::dos_last_error(m), machine::k_err_invalid_handle);
}

TEST_F(DriveGoesAway, ACurrentDirectoryRemovedOnTheHostIsNotFoundButTheRootStillServes) {
    base_.write_file("disk/SUB/IN.TXT", "in");
    base_.write_file("disk/TOP.TXT", "top");
    ASSERT_TRUE(machine::dos_change_directory(m, "D:\\SUB"));
    fs::remove_all(drive_ / "SUB");

    EXPECT_EQ(machine::dos_open(m, "D:IN.TXT", machine::k_open_read), -1);
    EXPECT_NE(machine::dos_last_error(m), machine::k_err_none);
    EXPECT_EQ(machine::dos_create(m, "D:NEW.TXT", 0), -1);
    EXPECT_FALSE(fs::exists(drive_ / "NEW.TXT"));
    EXPECT_FALSE(fs::exists(drive_ / "SUB"));
    machine::FindData dta;
    EXPECT_FALSE(machine::dos_find_first(m, "D:*.*", 0, dta));
    char cwd[64];
    ASSERT_TRUE(machine::dos_current_directory(m, 4, cwd));
    EXPECT_STREQ(cwd, "SUB");  // what DOS keeps, until it is changed
    ASSERT_TRUE(machine::dos_change_directory(m, "D:\\"));
    EXPECT_GE(machine::dos_open(m, "D:TOP.TXT", machine::k_open_read), 0);
    EXPECT_EQ(critical_errors, 0);  // the disk itself is still there
}

// A name listed as an ordinary file that is something else by the time it is
// opened: the open fails at once.
TEST_F(DriveGoesAway, AListedFileReplacedByAFolderOrAFifoIsNotOpened) {
    base_.write_file("disk/A.QV1", "a");
    base_.write_file("disk/B.QV1", "b");
    machine::FindData dta;
    ASSERT_TRUE(machine::dos_find_first(m, "D:\\*.QV1", 0, dta));
    fs::remove(drive_ / "A.QV1");
    fs::create_directory(drive_ / "A.QV1");
    fs::remove(drive_ / "B.QV1");
    ASSERT_EQ(mkfifo((drive_ / "B.QV1").c_str(), 0600), 0);

    for (const char* path : {"D:\\A.QV1", "D:\\B.QV1"}) {
        // A FIFO opened for reading would wait for a writer: give it one if
        // the open has not come back in time, so that the test ends.
        auto opened = std::async(std::launch::async, [this, path] { return machine::dos_open(m, path, machine::k_open_read); });
        if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            int w = ::open((drive_ / "B.QV1").c_str(), O_WRONLY | O_NONBLOCK);
            ADD_FAILURE() << path << " blocked";
            opened.wait();
            if (w >= 0) ::close(w);
            continue;
        }
        EXPECT_EQ(opened.get(), -1) << path;
        EXPECT_EQ(machine::dos_last_error(m), machine::k_err_access_denied) << path;
    }
    // Nor does either count as an ordinary file to a new search.
    EXPECT_FALSE(machine::dos_find_first(m, "D:\\*.QV1", 0, dta));
    EXPECT_EQ(machine::dos_last_error(m), machine::k_err_no_more_files);
}

}  // namespace
