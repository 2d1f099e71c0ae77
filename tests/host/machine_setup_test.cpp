/*
 * Tests how host folders become DOS drives and how host paths on the command line become DOS
 * paths. With no drive chosen, C: is the host's root with the working directory as its current
 * one, and absolute paths can be translated. With drives chosen by environment variables, only
 * those are mounted and arguments stay as they are. In both cases a profile is read first, the
 * drives are mounted from it, and the resulting Mounts is passed on to program_arguments.
 */
#include "host/machine_setup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace {

class DefaultDriveC : public testing::Test, protected support::TestMachine {
protected:
    support::TempFolder folder;
    host::Profile profile;

    // The lookup finds no variable at all, so the profile gets its defaults whatever the
    // environment of the test run holds.
    host::Mounts mount(const std::string& working_dir) {
        std::string error;
        EXPECT_TRUE(host::read_profile([](const char*) -> const char* { return nullptr; }, working_dir, profile, error));
        return host::mount_drives(machine, profile, working_dir);
    }
    std::string current_dir() {
        char dir[64];
        // Drive 3 is C: here, as this call counts from 1, while dos_default_drive counts from 0
        // and gives 2 for C:. The result has neither the drive nor a leading backslash.
        machine::dos_current_directory(machine, 3, dir);
        return dir;
    }
    // Resolves symbolic links, so that a temporary folder reached through one still compares
    // equal. It throws when the path does not exist, which fails the test too.
    std::string canonical(const std::string& p) { return std::filesystem::canonical(p).string(); }
};

TEST_F(DefaultDriveC, IsTheHostRootAtTheWorkingDirectory) {
    std::string work = folder.make_folder("work").string();
    folder.write_file("work/a.txt", "x");
    host::Mounts mounts = mount(work);
    EXPECT_TRUE(mounts.default_c);
    EXPECT_EQ(mounts.c_root, "/");
    EXPECT_EQ(machine::dos_default_drive(machine), 2);
    // Without a backslash after the colon the name is looked up in the current directory of C:,
    // which shows that it is the working directory.
    EXPECT_EQ(canonical(machine.dos().host_path("C:A.TXT")), canonical(work + "/a.txt"));
    EXPECT_EQ(canonical(machine.dos().host_path("C:\\" + current_dir())), canonical(work));
}

TEST_F(DefaultDriveC, IsTheWorkingDirectoryWhenItsDosPathIsTooLong) {
    // Eight names of eight letters and seven separators make 71 characters, more than the 64 bytes
    // DOS has for a current directory, even before the temporary folder's own path is added.
    std::string deep = folder.make_folder("aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee/ffffffff/gggggggg/hhhhhhhh")
                           .string();
    host::Mounts mounts = mount(deep);
    EXPECT_EQ(mounts.c_root, canonical(deep));
    EXPECT_EQ(current_dir(), "");
}

TEST_F(DefaultDriveC, AbsoluteHostPathsBecomeDosPaths) {
    std::string work = folder.make_folder("work").string();
    folder.make_folder("sounds");
    host::Mounts mounts = mount(work);
    std::string sounds = canonical(folder.str() + "/sounds");
    std::string missing = folder.str() + "/missing";
    const char* argv[] = {"listen", sounds.c_str(), "relative/dir", "/", missing.c_str(), "C:\\SOUNDS"};
    std::vector<std::string> args = host::program_arguments(6, const_cast<char**>(argv), mounts);
    // Six go in and five come out: the program's own name is dropped, so args[0] comes from
    // argv[1].
    ASSERT_EQ(args.size(), 5u);
    std::string expected = "C:" + sounds;
    for (char& ch : expected)
        if (ch == '/') ch = '\\';
    EXPECT_EQ(args[0], expected);
    EXPECT_EQ(args[1], "relative/dir");
    EXPECT_EQ(args[2], "/");
    // An absolute path that does not exist on the host is left alone.
    EXPECT_EQ(args[3], missing);
    EXPECT_EQ(args[4], "C:\\SOUNDS");
    EXPECT_EQ(canonical(machine.dos().host_path(args[0])), sounds);
}

TEST(ChosenDrives, AreMountedAsGivenAndNotTranslated) {
    support::TestMachine test_pc;
    machine::Machine& machine = test_pc.machine;
    support::TempFolder folder;
    folder.write_file("d/FILE.TXT", "x");
    std::string d = folder.str() + "/d";
    std::string error;
    host::Profile profile;
    std::map<std::string, std::string> vars = {{"QUAVOX_DRIVE_D", d}, {"QUAVOX_DEFAULT_DRIVE", "D"}};
    ASSERT_TRUE(host::read_profile(
        [&](const char* name) -> const char* {
            auto it = vars.find(name);
            // The pointer leads into vars, which outlives the call to read_profile.
            return it == vars.end() ? nullptr : it->second.c_str();
        },
        "/", profile, error));
    host::Mounts mounts = host::mount_drives(machine, profile, "/");
    EXPECT_FALSE(machine.dos().is_mounted(2));
    EXPECT_EQ(machine::dos_default_drive(machine), 3);
    // A bare name is found through the default drive, D:, at its root.
    EXPECT_FALSE(machine.dos().host_path("FILE.TXT").empty());
    const char* argv[] = {"listen", d.c_str()};
    // The folder exists and is mounted as D:, yet its host path is passed on unchanged.
    EXPECT_EQ(host::program_arguments(2, const_cast<char**>(argv), mounts)[0], d);
}

}  // namespace
