/*
 * Tests drives that are given a list of host folders, used as a stack of diskettes of which one is
 * in the drive at a time. The fixture reads a profile from made-up environment variables and
 * mounts its drives; each test then builds a DisketteDrives on the same DOS and profile, changes
 * diskettes through it and looks at the result through DOS calls. Mounting comes first, because
 * the drives start from the first diskette being in.
 */
#include "host/diskettes.h"

#include <gtest/gtest.h>

#include <string>

#include "host/machine_setup.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace {

class Diskettes : public testing::Test, protected support::TestMachine {
protected:
    void SetUp() override {
        folder.make_folder("one/SUB");
        folder.write_file("one/FIRST.TXT", "1");
        folder.make_folder("two");
        folder.write_file("two/SECOND.TXT", "2");
        // Folders are parted by semicolons, and the ro: in front covers the whole list, not just
        // the first folder. A: thus holds two diskettes, while B: has one, the same host folder as
        // the second of A:.
        std::string drive_a = "ro:" + folder.at("one").string() + ";" + folder.at("two").string();
        std::string drive_b = folder.at("two").string();
        auto env = [&](const char* name) -> const char* {
            if (std::string(name) == "QUAVOX_DRIVE_A") return drive_a.c_str();
            if (std::string(name) == "QUAVOX_DRIVE_B") return drive_b.c_str();
            return nullptr;
        };
        std::string error;
        ASSERT_TRUE(host::read_profile(env, folder.str(), profile, error)) << error;
        host::mount_drives(machine, profile, folder.str());
    }
    // Relies on host_path giving an empty string for a DOS path that leads to no file.
    bool exists(const char* dos_path) { return !machine.dos().host_path(dos_path).empty(); }

    support::TempFolder folder;
    host::Profile profile;
};

TEST_F(Diskettes, EachChangePutsInTheNextAndAfterTheLastTheFirst) {
    host::DisketteDrives drives(machine.dos(), profile);
    ASSERT_TRUE(drives.any());
    // SUB is only on the first diskette, so a current directory kept over the change would point
    // to nothing on the second.
    ASSERT_EQ(machine::dos_change_directory(machine, "A:\\SUB"), 1);
    EXPECT_TRUE(exists("A:\\FIRST.TXT"));

    EXPECT_EQ(drives.change(), "diskette 2 of 2 (two) is in drive A:");
    EXPECT_TRUE(exists("A:\\SECOND.TXT"));
    EXPECT_FALSE(exists("A:\\FIRST.TXT"));
    char dir[64];
    // This call counts drives from 1 for A:, with 0 for the default drive.
    ASSERT_TRUE(machine::dos_current_directory(machine, 1, dir));
    EXPECT_STREQ(dir, "");  // the new diskette is at its root
    EXPECT_TRUE(exists("B:\\SECOND.TXT"));  // a drive of one folder keeps it

    // With two diskettes the second change wraps round to the first.
    EXPECT_EQ(drives.change(), "diskette 1 of 2 (one) is in drive A:");
    EXPECT_TRUE(exists("A:\\FIRST.TXT"));
}

TEST_F(Diskettes, TheDrivesOptionsHoldForEveryDiskette) {
    int write_protected = 0;
    // Stands in for the DOS critical error handler, interrupt 24h, which is called when a write
    // meets a protected disk. Answering 3 in AL makes the create call return an error instead of
    // trying again, so the count stays at 1.
    machine::FarPtr fail = machine.interrupts().add_handler([&](machine::Regs& r) {
        ++write_protected;
        r.set_al(3);  // fail the call
    });
    machine.interrupts().set_vector(0x24, fail);
    host::DisketteDrives drives(machine.dos(), profile);
    // Puts in the second diskette, whose folder had no ro: of its own in the list.
    drives.change();
    EXPECT_EQ(machine::dos_create(machine, "A:\\NEW.TXT", 0), -1);
    EXPECT_EQ(write_protected, 1);
    EXPECT_FALSE(folder.exists("two/NEW.TXT"));
}

TEST(DisketteDrivesWithoutLists, HaveNothingToChange) {
    support::TestMachine test_pc;
    machine::Machine& machine = test_pc.machine;
    host::Profile profile;
    EXPECT_FALSE(host::DisketteDrives(machine.dos(), profile).any());
}

}  // namespace

// The word on Ctrl-F4 comes with a prompt that asks for a diskette in a drive
// that has another to put in, and with nothing else.
TEST_F(Diskettes, HintAtADiskettePromptWhileTheDriveHasMore) {
    host::DisketteDrives drives(machine.dos(), profile);
    const char* const prompt = "\n\nPlease insert in drive A: diskette with label DISK2 \n . . . press <ENTER> when ready";
    // The rows show what a hint needs: a request to insert a diskette, in any case of letters,
    // naming a drive with another one to come. Naming drive A: while copying is not enough.
    struct Case {
        const char* output;
        const char* hint;
    } cases[] = {
        {prompt, "Ctrl-F4 puts diskette 2 of 2 in drive A:"},
        {"insert the DISKETTE into drive a: now", "Ctrl-F4 puts diskette 2 of 2 in drive A:"},
        {"\n\nPlease insert in drive B: diskette with label DISK2 ", ""},  // B: has one folder only
        {"Destination path [ C:\\QUAVOX ]: ", ""},
        {"Copying files from drive A: . . . please wait", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(drives.prompt_hint(c.output), c.hint) << c.output;
    // change() would go round to diskette 1 from here, but the hint does not: it speaks only of
    // diskettes after the one that is in.
    drives.change();  // the last diskette is in: nothing more to say
    EXPECT_EQ(drives.prompt_hint(prompt), "");
}
