/*
 * Tests how DOS paths and drive letters map to host folders: the default drive, one current
 * directory per drive, short names, length limits, links and mounting. The fixture mounts C: and
 * D: on temporary folders, then makes C: the default; tests change state with DOS calls and check
 * it through current_dir or on the host. Two ways of counting drives are in use: mounting and
 * selecting start at 0 for A:, while asking for a directory starts at 1 and takes 0 as the default
 * drive. The last test, on a machine of its own, measures the time a slow drive adds to each call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/test_machine.h"

namespace {

using support::TempFolder;
using support::TestMachine;

// The root reads as an empty string, so a failure returns "<error>" to keep the two apart.
std::string current_dir(machine::Machine& m, int drive = 0) {
    char buf[64];
    if (!machine::dos_current_directory(m, drive, buf)) return "<error>";
    return buf;
}

class Drives : public ::testing::Test {
protected:
    void SetUp() override {
        // Lower case and long names on purpose: DOS calls have to find them in upper case or under
        // a short alias.
        c_.make_folder("sounds/sub");
        c_.make_folder("Long Folder Name");
        machine::dos_select_drive(t.machine, 2);
    }
    TestMachine t;
    machine::Machine& m = t.machine;
    // Mounted while the fixture is being built, so both drives exist when SetUp selects C:. They
    // need t, which is why it is declared above them.
    TempFolder& c_ = t.mount_temp(2);
    TempFolder& d_ = t.mount_temp(3);
};

TEST_F(Drives, SelectingAnUnmountedLetterLeavesTheDefault) {
    EXPECT_EQ(machine::dos_default_drive(m), 2);
    machine::dos_select_drive(m, 3);
    EXPECT_EQ(machine::dos_default_drive(m), 3);
    // 7 is a possible letter with no drive behind it, while -1 and 26 lie outside the range 0 to
    // 25. All three are ignored and D: stays the default.
    machine::dos_select_drive(m, 7);
    EXPECT_EQ(machine::dos_default_drive(m), 3);
    machine::dos_select_drive(m, -1);
    machine::dos_select_drive(m, 26);
    EXPECT_EQ(machine::dos_default_drive(m), 3);
}

TEST_F(Drives, CurrentDirectoryIsKeptPerDrive) {
    ASSERT_TRUE(machine::dos_change_directory(m, "\\sounds\\sub"));
    // Changes the directory kept for D: but doesn't make D: the default, so the next line, asking
    // for drive 0, still gets the one of C:.
    ASSERT_TRUE(machine::dos_change_directory(m, "D:\\"));
    EXPECT_EQ(current_dir(m, 0), "SOUNDS\\SUB");
    EXPECT_EQ(current_dir(m, 3), "SOUNDS\\SUB");
    EXPECT_EQ(current_dir(m, 4), "");
    // Now 0 means D:, which is at its root, and C: has kept its own directory.
    machine::dos_select_drive(m, 3);
    EXPECT_EQ(current_dir(m), "");
    EXPECT_EQ(current_dir(m, 3), "SOUNDS\\SUB");
    char buf[64];
    EXPECT_EQ(machine::dos_current_directory(m, 9, buf), 0);
    EXPECT_EQ(machine::dos_last_error(m), machine::k_err_invalid_drive);
}

struct ChdirCase {
    const char* start;  // made current first
    const char* path;
    const char* result;  // the current directory after, or null when the change fails
    // Read only when result is null; successful cases leave it 0.
    int error;
};

// Drives is already a test class, so just the parameter interface is added; TestWithParam would
// bring in a second test base.
class ChangeDirectory : public Drives, public ::testing::WithParamInterface<ChdirCase> {};

TEST_P(ChangeDirectory, ResolvesAsDosDoes) {
    const ChdirCase& c = GetParam();
    ASSERT_TRUE(machine::dos_change_directory(m, c.start));
    int ok = machine::dos_change_directory(m, c.path);
    if (c.result) {
        EXPECT_EQ(ok, 1) << c.path;
        EXPECT_EQ(current_dir(m), c.result) << c.path;
    } else {
        EXPECT_EQ(ok, 0) << c.path;
        EXPECT_EQ(machine::dos_last_error(m), c.error) << c.path;
        // A failed change must leave the start directory as it was. DOS reports it without the
        // leading backslash, so "\SOUNDS" is compared as "SOUNDS"; failing cases therefore need
        // their start in upper case and with that backslash.
        EXPECT_EQ(current_dir(m), std::string(c.start).substr(1)) << "unchanged after " << c.path;
    }
}

// Slashes work in both directions, "." stays in place, and ".." at the root goes no higher. "C:"
// alone names the current directory, so nothing moves, and a trailing dot is dropped. A wildcard
// is not matched: "SO*" fails even though SOUNDS exists.
INSTANTIATE_TEST_SUITE_P(
    Paths, ChangeDirectory,
    ::testing::Values(ChdirCase{"\\", "SOUNDS", "SOUNDS", 0}, ChdirCase{"\\", "c:\\sounds\\SUB\\", "SOUNDS\\SUB", 0},
                      ChdirCase{"\\", "/sounds/sub", "SOUNDS\\SUB", 0}, ChdirCase{"\\SOUNDS", "sub", "SOUNDS\\SUB", 0},
                      ChdirCase{"\\SOUNDS\\SUB", "..", "SOUNDS", 0}, ChdirCase{"\\SOUNDS\\SUB", "..\\..\\..\\..", "", 0},
                      ChdirCase{"\\SOUNDS", ".\\SUB\\.", "SOUNDS\\SUB", 0}, ChdirCase{"\\SOUNDS", "\\", "", 0},
                      ChdirCase{"\\SOUNDS", "C:", "SOUNDS", 0},
                      ChdirCase{"\\", "SOUNDS.", "SOUNDS", 0},
                      ChdirCase{"\\", "NOPE", nullptr, machine::k_err_path_not_found},
                      ChdirCase{"\\SOUNDS", "SUB\\NOPE", nullptr, machine::k_err_path_not_found},
                      ChdirCase{"\\", "Q:\\", nullptr, machine::k_err_invalid_drive},
                      ChdirCase{"\\", "", nullptr, machine::k_err_path_not_found},
                      ChdirCase{"\\", "SO*", nullptr, machine::k_err_path_not_found}));

TEST_F(Drives, AnAliasIsAcceptedBackAndTheDirectoryShowsIt) {
    ASSERT_TRUE(machine::dos_change_directory(m, "\\Long Folder Name"));
    std::string alias = current_dir(m);
    // Just the start and the length are checked: "LON~" and four more characters fill the eight a
    // name may have.
    EXPECT_EQ(alias.substr(0, 4), "LON~");
    EXPECT_EQ(alias.size(), 8u);
    ASSERT_TRUE(machine::dos_change_directory(m, "\\"));
    ASSERT_TRUE(machine::dos_change_directory(m, alias.c_str()));
    EXPECT_EQ(current_dir(m), alias);
}

TEST_F(Drives, MakeDirectory) {
    ASSERT_TRUE(machine::dos_make_directory(m, "C:\\new"));
    EXPECT_TRUE(std::filesystem::is_directory(c_.at("NEW")));
    // The folder made as "new" is stored as NEW, so the same name in another case is already there
    // and access is denied.
    EXPECT_FALSE(machine::dos_make_directory(m, "\\NEW"));
    EXPECT_EQ(machine::dos_last_error(m), machine::k_err_access_denied);
    EXPECT_FALSE(machine::dos_make_directory(m, "\\MISSING\\CHILD"));  // only the last level is made
    EXPECT_EQ(machine::dos_last_error(m), machine::k_err_path_not_found);
    ASSERT_TRUE(machine::dos_make_directory(m, "\\TOOLONGNAME"));  // cut to eight characters, as DOS does
    EXPECT_TRUE(std::filesystem::is_directory(c_.at("TOOLONGN")));
    // A different long name, but its first eight characters are the same, so it leads to the
    // folder just made.
    ASSERT_TRUE(machine::dos_change_directory(m, "\\TOOLONGNAMEAGAIN"));
    EXPECT_EQ(current_dir(m), "TOOLONGN");
    ASSERT_TRUE(machine::dos_change_directory(m, "\\"));
    ASSERT_TRUE(machine::dos_make_directory(m, "D:sub"));  // relative to D:'s current directory
    EXPECT_TRUE(std::filesystem::is_directory(d_.at("SUB")));
}

// A trailing backslash names no directory to make; DOS (DOSBox's too)
// refuses it, and makes nothing.
TEST_F(Drives, MakeDirectoryRefusesATrailingBackslash) {
    for (const char* path : {"C:\\TRAIL\\", "C:\\TRAIL\\\\", "\\MY DIR\\", "C:\\TRAIL/", "C:\\NEW\\SUB\\"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(machine::dos_make_directory(m, path));
        EXPECT_EQ(machine::dos_last_error(m), machine::k_err_path_not_found);
    }
    EXPECT_FALSE(std::filesystem::exists(c_.at("TRAIL")));
    EXPECT_FALSE(std::filesystem::exists(c_.at("MY DIR")));
    // This path ends in a backslash too, but it names the root, which exists, so the error differs
    // from the ones above.
    EXPECT_FALSE(machine::dos_make_directory(m, "C:\\"));
    EXPECT_EQ(machine::dos_last_error(m), machine::k_err_access_denied);  // the root is there
}

TEST_F(Drives, DirectoryPathsAreLimitedAsDosLimitsThem) {
    std::string path;
    int made = 0;
    // Each level adds 9 characters, so the path grows from 0 to 63 in seven steps, and an eighth
    // would give 72.
    while (path.size() + 9 <= 63) {
        path += "\\ABCDEFGH";
        ASSERT_TRUE(machine::dos_make_directory(m, path.c_str())) << path;
        ++made;
    }
    ASSERT_TRUE(machine::dos_change_directory(m, path.c_str()));
    // The reported directory lacks the leading backslash: 62 characters for a path of 63.
    EXPECT_EQ(current_dir(m).size(), path.size() - 1);
    std::string deeper = path + "\\ABCDEFGH";
    EXPECT_FALSE(machine::dos_make_directory(m, deeper.c_str()));
    EXPECT_FALSE(machine::dos_change_directory(m, std::string(300, 'A').c_str()));
    EXPECT_EQ(made, 7);

    // Right at the limit: a directory of 63 characters, as function 47h's
    // 64 bytes hold it with the terminator, is made and becomes current; one
    // of 64 is not made.
    ASSERT_TRUE(machine::dos_change_directory(m, "\\"));
    std::string six = path.substr(0, path.size() - 9);  // "\ABCDEFGH" six times: 54 characters
    // The last part adds 10 characters to the 54, and without the leading backslash that makes 63.
    // The second name has one letter more and makes 64.
    std::string at_limit = six + "\\ABCDE.GHI", over = six + "\\ABCDEF.GHI";
    ASSERT_TRUE(machine::dos_make_directory(m, at_limit.c_str()));
    ASSERT_TRUE(machine::dos_change_directory(m, at_limit.c_str()));
    EXPECT_EQ(current_dir(m), at_limit.substr(1));
    EXPECT_EQ(current_dir(m).size(), 63u);
    EXPECT_FALSE(machine::dos_make_directory(m, over.c_str()));
}

// DOS takes 79 characters of a path after the drive: one more is not
// found, though a long name part would be cut to a short one and dots
// taken out; the drive letter and colon do not count.
TEST_F(Drives, PathsLongerThanDosTakesAreNotFound) {
    struct Case {
        std::string path;
        bool taken;
    };
    // Six times "\SOUNDS\.." is 60 characters, and the last backslash makes 61. The path leads
    // back to the root, yet its written length counts, so 18 more letters are taken and 19 are
    // not.
    const std::string dots = "\\SOUNDS\\..\\SOUNDS\\..\\SOUNDS\\..\\SOUNDS\\..\\SOUNDS\\..\\SOUNDS\\..\\";
    // Each case has its own letter because names are cut to eight characters; with one letter for
    // all, a refused path could find the folder of an earlier one. The two without a backslash are
    // relative, and the current directory adds nothing to the count.
    const Case cases[] = {
        {"C:\\" + std::string(78, 'A'), true},
        {"C:\\" + std::string(79, 'B'), false},
        {"\\" + std::string(78, 'C'), true},
        {"\\" + std::string(79, 'D'), false},
        {std::string(79, 'E'), true},
        {std::string(80, 'F'), false},
        {dots + std::string(79 - dots.size(), 'G'), true},
        {dots + std::string(80 - dots.size(), 'H'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Replaces the last four letters, which keeps the length the same. The extension also
        // keeps the file from taking the name of the directory made below.
        std::string file = c.path.substr(0, c.path.size() - 4) + ".TXT";
        int handle = machine::dos_create(m, file.c_str(), 0);
        EXPECT_EQ(handle >= 0, c.taken);
        if (handle >= 0) machine::dos_close(m, handle);
        machine::FindData dta;
        EXPECT_EQ(machine::dos_find_first(m, file.c_str(), 0, dta) == 1, c.taken);
        EXPECT_EQ(machine::dos_make_directory(m, c.path.c_str()) == 1, c.taken);
        if (!c.taken) {
            // The error checked is that of dos_make_directory, the last call made before it.
            EXPECT_EQ(machine::dos_last_error(m), machine::k_err_path_not_found);
        }
        EXPECT_EQ(machine::dos_change_directory(m, c.path.c_str()) == 1, c.taken);
        // Back to the root, because the next path may be relative.
        machine::dos_change_directory(m, "C:\\");
    }
}

TEST_F(Drives, HostLinksOutOfTheDriveAreRefused) {
    TempFolder outside;
    outside.write_file("secret.txt", "no");
    outside.make_folder("dir");
    // The links have to exist for the test to mean anything: a missing name would be refused just
    // the same.
    ASSERT_EQ(symlink(outside.at("dir").c_str(), c_.at("escape").c_str()), 0);
    ASSERT_EQ(symlink(outside.at("secret.txt").c_str(), c_.at("secret.txt").c_str()), 0);
    ASSERT_EQ(symlink(c_.at("sounds").c_str(), c_.at("inside").c_str()), 0);
    EXPECT_FALSE(machine::dos_change_directory(m, "\\ESCAPE"));
    EXPECT_LT(machine::dos_open(m, "\\SECRET.TXT", machine::k_open_read), 0);
    EXPECT_LT(machine::dos_create(m, "\\ESCAPE\\NEW.TXT", 0), 0);
    // The failed create must also have left nothing behind in the outside folder.
    EXPECT_FALSE(outside.exists("dir/NEW.TXT"));
    // What counts is where a link leads: this one stays within the drive and is followed like a
    // folder.
    EXPECT_TRUE(machine::dos_change_directory(m, "\\INSIDE\\SUB"));
}

TEST_F(Drives, StartDirectoryAndHostPath) {
    pc::DriveConfig config;
    config.start_dir = "\\sounds";
    TempFolder& e = t.mount_temp(4, config);
    (void)e;
    EXPECT_EQ(current_dir(m, 5), "");  // no such folder on that disk: the root
    // The rest of the config is reused, so F: has the same start directory, but on the folder of
    // C:, where it exists.
    config.host_folder = c_.str();
    m.dos().mount(5, config);
    EXPECT_EQ(current_dir(m, 6), "SOUNDS");
    // A path without a backslash starts at the current directory of F:, which is SOUNDS. The
    // answer has the names as they are spelled on the host, and a path that leads nowhere gives an
    // empty string.
    EXPECT_EQ(m.dos().host_path("F:SUB"), c_.at("sounds/sub").string());
    EXPECT_EQ(m.dos().host_path("F:NOPE"), "");
    m.dos().unmount(5);
    EXPECT_FALSE(m.dos().is_mounted(5));
    EXPECT_FALSE(machine::dos_change_directory(m, "F:\\"));
    EXPECT_EQ(machine::dos_last_error(m), machine::k_err_invalid_drive);
}

// A slow drive (a diskette) makes each DOS call on it take its time, on the
// machine's clock; each call is also told to the front end, which may draw.
TEST(SlowDrive, EachCallOnItTakesItsDelay) {
    TestMachine t;
    pc::DriveConfig slow;
    slow.delay_ms = 150;
    t.mount_temp(0, slow).write_file("SOUND.QV1", "abc");
    t.mount_temp(2).write_file("SOUND.QV1", "abc");
    machine::Machine& m = t.machine;
    struct Case {
        const char* drive;
        // Seven calls at 150 ms make 1050 ms on A:, and nothing on C:, which has no delay.
        uint64_t ms;  // for the seven calls below
    } cases[] = {{"A:", 7 * 150}, {"C:", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drive);
        uint64_t start = t.time.now_ms();
        // The count runs on from call to call, so the difference is taken. Laying out the files
        // above is done on the host and costs no drive time.
        long calls = t.frontend.dos_calls;
        std::string file = std::string(c.drive) + "\\SOUND.QV1";
        int handle = machine::dos_open(m, file.c_str(), machine::k_open_read);
        ASSERT_GE(handle, 0);
        char buffer[8];
        EXPECT_EQ(machine::dos_read(m, handle, buffer, sizeof buffer), 3);
        EXPECT_EQ(machine::dos_seek(m, handle, 0, machine::k_seek_set), 0);
        EXPECT_EQ(machine::dos_close(m, handle), 1);
        machine::FindData found;
        std::string pattern = std::string(c.drive) + "\\*.*";
        EXPECT_EQ(machine::dos_find_first(m, pattern.c_str(), 0, found), 1);
        // A search that finds nothing more is still a call on the drive: it takes its delay and is
        // counted.
        EXPECT_EQ(machine::dos_find_next(m, found), 0);  // the only file: no more
        int attrib = 0;
        EXPECT_EQ(machine::dos_get_attributes(m, file.c_str(), attrib), 1);
        EXPECT_EQ(t.time.now_ms() - start, c.ms);
        // The front end is told of every call here, whether or not the drive is slow.
        EXPECT_EQ(t.frontend.dos_calls - calls, 7);
    }
    // A handle that is no file's is no call on the drive.
    uint64_t start = t.time.now_ms();
    // A drive is reached through an open file, and 99 belongs to none, so there is no delay to
    // take and the clock stands still.
    EXPECT_EQ(machine::dos_close(m, 99), 0);
    EXPECT_EQ(t.time.now_ms(), start);
}

}  // namespace
