/*
 * Drives the DOS file calls against a temporary host folder mounted as drive 2, the drive that
 * paths spell C:. A test sets up or inspects entries on the host side through c_ and acts through
 * the dos_ calls on machine_, so that one side checks the other. A refused call answers with -1 or
 * false, and many tests then read its reason from dos_last_error before making another call.
 * Contents are written to differ between files, so a read also tells which file was reached.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/test_machine.h"

namespace {

using support::TempFolder;
using support::TestMachine;

// Members are built in the order declared: t must stay first, as machine_ and c_ are both made
// from it. The folder is therefore mounted before SetUp selects the drive.
class Files : public ::testing::Test {
protected:
    // Lets the tests leave out the drive letter: "A.TXT" then means a file on C:.
    void SetUp() override { machine::dos_select_drive(t.machine, 2); }
    TestMachine t;
    machine::Machine& machine_ = t.machine;
    TempFolder& c_ = t.mount_temp(2);
};

TEST_F(Files, CreateWriteSeekReadBack) {
    int h = machine::dos_create(machine_, "C:\\data.bin", 0);
    // Handles 0 to 4 are the standard ones, so a file's handle starts at 5.
    ASSERT_GE(h, 5);
    EXPECT_EQ(machine::dos_write(machine_, h, "abcdef", 6), 6);
    EXPECT_EQ(machine::dos_seek(machine_, h, 2, machine::k_seek_set), 2);
    char buf[8] = {};
    EXPECT_EQ(machine::dos_read(machine_, h, buf, 3), 3);
    EXPECT_STREQ(buf, "cde");
    // A seek returns the new position from the start of the file: one back from the end of six
    // bytes is 5.
    EXPECT_EQ(machine::dos_seek(machine_, h, -1, machine::k_seek_end), 5);
    // A move of nothing from the current position only reports it.
    EXPECT_EQ(machine::dos_seek(machine_, h, 0, machine::k_seek_cur), 5);
    // Only the "f" at position 5 is left, so a request for eight bytes gives one. The next read,
    // at the end, gives 0 and not -1.
    EXPECT_EQ(machine::dos_read(machine_, h, buf, 8), 1);
    EXPECT_EQ(machine::dos_read(machine_, h, buf, 8), 0);
    ASSERT_TRUE(machine::dos_close(machine_, h));
    EXPECT_EQ(c_.read_file("DATA.BIN"), "abcdef");  // new names are made upper case
    EXPECT_FALSE(machine::dos_close(machine_, h));
    EXPECT_EQ(machine::dos_last_error(machine_), machine::k_err_invalid_handle);
}

TEST_F(Files, CreateReplacesAndAWriteOfNothingSetsTheEnd) {
    c_.write_file("old.txt", "0123456789");
    int h = machine::dos_create(machine_, "OLD.TXT", 0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(c_.read_file("old.txt"), "");  // the host's own spelling is the file replaced
    machine::dos_write(machine_, h, "0123456789", 10);
    machine::dos_seek(machine_, h, 4, machine::k_seek_set);
    // Writing no bytes at position 4 cuts the file there, so ten digits become "0123".
    EXPECT_EQ(machine::dos_write(machine_, h, "", 0), 0);
    machine::dos_close(machine_, h);
    EXPECT_EQ(c_.read_file("old.txt"), "0123");
    EXPECT_FALSE(c_.exists("OLD.TXT"));
}

TEST_F(Files, OpenModesAreKept) {
    c_.write_file("A.TXT", "x");
    int r = machine::dos_open(machine_, "a.txt", machine::k_open_read);
    ASSERT_GE(r, 0);
    EXPECT_EQ(machine::dos_write(machine_, r, "y", 1), -1);
    EXPECT_EQ(machine::dos_last_error(machine_), machine::k_err_access_denied);
    int w = machine::dos_open(machine_, "A.TXT", machine::k_open_write);
    char c;
    EXPECT_EQ(machine::dos_read(machine_, w, &c, 1), -1);
    EXPECT_EQ(machine::dos_write(machine_, w, "z", 1), 1);
    // Handle r was opened before w wrote, yet it reads the new byte: both reach the same file, and
    // the refused write left r at its start.
    EXPECT_EQ(machine::dos_read(machine_, r, &c, 1), 1);
    EXPECT_EQ(c, 'z');
    EXPECT_EQ(machine::dos_open(machine_, "A.TXT", 3), -1);
    EXPECT_EQ(machine::dos_last_error(machine_), 12);  // invalid access code
}

// One path that must not open, with the error expected afterwards; name only labels a failure
// message.
struct OpenFailure {
    const char* name;
    const char* path;
    int error;
};

TEST_F(Files, OpenFailsCleanly) {
    c_.make_folder("DIR");
    // Opening a FIFO for reading can block until a writer comes, so a call that tried it could
    // hang the test.
    ASSERT_EQ(mkfifo(c_.at("PIPE.QV1").c_str(), 0600), 0);
    c_.write_file("RO.TXT", "r");
    // This replaces the whole mode, leaving the owner's read permission alone: opening to read
    // must still work at the end of the test.
    std::filesystem::permissions(c_.at("RO.TXT"), std::filesystem::perms::owner_read);
    const OpenFailure cases[] = {
        {"missing file", "NONE.TXT", machine::k_err_file_not_found},
        {"missing folder", "\\NODIR\\A.TXT", machine::k_err_path_not_found},
        {"a folder", "DIR", machine::k_err_access_denied},
        {"a FIFO is never opened", "PIPE.QV1", machine::k_err_access_denied},
        {"unmounted drive", "Q:A.TXT", machine::k_err_invalid_drive},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(machine::dos_open(machine_, c.path, machine::k_open_read), -1) << c.name;
        EXPECT_EQ(machine::dos_last_error(machine_), c.error) << c.name;
    }
    EXPECT_EQ(machine::dos_create(machine_, "PIPE.QV1", 0), -1);
    EXPECT_EQ(machine::dos_open(machine_, "RO.TXT", machine::k_open_write), -1);
    EXPECT_EQ(machine::dos_last_error(machine_), machine::k_err_access_denied);
    // Creating over an existing file would empty it, so a read-only file refuses this as well.
    EXPECT_EQ(machine::dos_create(machine_, "RO.TXT", 0), -1);
    EXPECT_EQ(machine::dos_create(machine_, "BAD NAME.TXT", 0), -1);
    EXPECT_GE(machine::dos_open(machine_, "RO.TXT", machine::k_open_read), 0);
}

// DOS cuts a name part past eight characters, and an extension past three,
// in every part of a path it makes or opens.
TEST_F(Files, LongNamePartsAreCutAsDosCutsThem) {
    struct Case {
        const char* typed;
        const char* made;  // on the host
    };
    const Case cases[] = {
        {"C:\\ABCDEFGHIJK", "ABCDEFGH"},
        {"\\NAME.TEXT", "NAME.TEX"},
        {"\\LONGERNAME.DATA", "LONGERNA.DAT"},
        {"\\DIR\\INSIDEAFOLDER.TXT", "DIR/INSIDEAF.TXT"},
        {"\\LONGFOLDERNAME\\IN.TXT", "LONGFOLD/IN.TXT"},
    };
    // The folders must be there before the files are created in them. The second is itself cut on
    // the way, to LONGFOLD.
    ASSERT_TRUE(machine::dos_make_directory(machine_, "\\DIR"));
    ASSERT_TRUE(machine::dos_make_directory(machine_, "\\LONGFOLDERNAME"));
    EXPECT_TRUE(std::filesystem::is_directory(c_.at("LONGFOLD")));
    for (const Case& c : cases) {
        int h = machine::dos_create(machine_, c.typed, 0);
        ASSERT_GE(h, 0) << c.typed;
        // Each file holds the first two characters of its typed path, "C:" for the first case.
        EXPECT_EQ(machine::dos_write(machine_, h, c.typed, 2), 2);
        machine::dos_close(machine_, h);
        EXPECT_EQ(c_.read_file(c.made), std::string(c.typed, 2)) << c.typed;
    }
    // The cut name finds what is there, whatever follows the eighth character.
    int h = machine::dos_open(machine_, "ABCDEFGHXYZ", machine::k_open_read);
    ASSERT_GE(h, 0);
    char buf[4] = {};
    // ABCDEFGHXYZ is cut to ABCDEFGH, the first case's file, which has only two bytes to give.
    EXPECT_EQ(machine::dos_read(machine_, h, buf, 3), 2);
    EXPECT_STREQ(buf, "C:");
    machine::dos_close(machine_, h);
    // The new name is cut as well: RENAMEDFILE.TEXT becomes RENAMEDF.TEX.
    EXPECT_TRUE(machine::dos_rename_file(machine_, "NAME.TEX", "RENAMEDFILE.TEXT"));
    EXPECT_TRUE(c_.exists("RENAMEDF.TEX"));
    EXPECT_TRUE(machine::dos_delete_file(machine_, "\\RENAMEDFILE.TEXTS"));
    EXPECT_FALSE(c_.exists("RENAMEDF.TEX"));
    // Not names to cut: they stay refused.
    EXPECT_EQ(machine::dos_create(machine_, "A.B.C", 0), -1);
    EXPECT_EQ(machine::dos_create(machine_, ".HIDDENNAME", 0), -1);
}

TEST_F(Files, AHostSpellingIsFoundAsTypedBeforeItIsCut) {
    // Cut to eight characters, this name would match the second file, so the bytes read show which
    // rule came first.
    c_.write_file("abcdefghijk.txt", "host");
    c_.write_file("ABCDEFGH.TXT", "dos");
    char buf[8] = {};
    int h = machine::dos_open(machine_, "abcdefghijk.txt", machine::k_open_read);
    ASSERT_GE(h, 0);
    EXPECT_EQ(machine::dos_read(machine_, h, buf, 4), 4);
    EXPECT_STREQ(buf, "host");
    machine::dos_close(machine_, h);
    // No host file has this spelling, so the cut name ABCDEFGH.TXT is the one found.
    h = machine::dos_open(machine_, "ABCDEFGHIJ.TXT", machine::k_open_read);
    ASSERT_GE(h, 0);
    EXPECT_EQ(machine::dos_read(machine_, h, buf, 4), 3);
    // The fourth byte of buf is still the "t" of "host", so only the three bytes just read are
    // compared.
    EXPECT_EQ(std::string(buf, 3), "dos");
    machine::dos_close(machine_, h);
}

TEST_F(Files, HandlesRunOutAndProgramEndClosesThem) {
    c_.write_file("A.TXT", "x");
    std::vector<int> handles;
    // Handles are kept open on purpose; the loop ends at the first open that fails.
    for (;;) {
        int h = machine::dos_open(machine_, "A.TXT", machine::k_open_read);
        if (h < 0) break;
        handles.push_back(h);
    }
    EXPECT_EQ(machine::dos_last_error(machine_), machine::k_err_too_many_files);
    EXPECT_EQ(handles.size(), 15u);  // 20 per program less the five standard ones
    machine_.dos().close_all_files();
    EXPECT_GE(machine::dos_open(machine_, "A.TXT", machine::k_open_read), 0);

    // A static can be used in the lambda without a capture. It is set on its own line because its
    // initialiser would run only once if the test were repeated in one process.
    static int opened;
    opened = -1;
    auto program = [](machine::Machine& m, int, char**) {
        opened = machine::dos_open(m, "A.TXT", machine::k_open_read);
        return 0;
    };
    machine_.dos().close_all_files();
    pc::run_program(t.machine, program, {});
    // Without this check a failed open would pass the next line too, as closing -1 also fails.
    ASSERT_GE(opened, 0);
    EXPECT_FALSE(machine::dos_close(machine_, opened));  // DOS closed it when the program ended
}

TEST_F(Files, DeleteRenameAndAttributes) {
    c_.write_file("A.TXT", "abc");
    c_.write_file(".hidden", "h");
    c_.make_folder("SUB");
    int attrib = -1;
    ASSERT_TRUE(machine::dos_get_attributes(machine_, "A.TXT", attrib));
    EXPECT_EQ(attrib, machine::k_attr_archive);
    ASSERT_TRUE(machine::dos_get_attributes(machine_, "SUB", attrib));
    EXPECT_EQ(attrib, machine::k_attr_directory);
    ASSERT_TRUE(machine::dos_get_attributes(machine_, ".hidden", attrib));
    EXPECT_TRUE(attrib & machine::k_attr_hidden);

    // A rename can move a file to another folder of the drive.
    ASSERT_TRUE(machine::dos_rename_file(machine_, "A.TXT", "SUB\\B.TXT"));
    EXPECT_EQ(c_.read_file("SUB/B.TXT"), "abc");
    EXPECT_FALSE(machine::dos_rename_file(machine_, "NONE.TXT", "C.TXT"));
    EXPECT_EQ(machine::dos_last_error(machine_), machine::k_err_file_not_found);
    c_.write_file("C.TXT", "c");
    // The target exists, so the rename is refused, where a POSIX rename would replace it.
    EXPECT_FALSE(machine::dos_rename_file(machine_, "C.TXT", "SUB\\B.TXT"));
    EXPECT_EQ(machine::dos_last_error(machine_), machine::k_err_access_denied);

    ASSERT_TRUE(machine::dos_delete_file(machine_, "\\SUB\\b.txt"));
    EXPECT_FALSE(c_.exists("SUB/B.TXT"));
    // Deleting a file does not work on a folder.
    EXPECT_FALSE(machine::dos_delete_file(machine_, "SUB"));
    EXPECT_FALSE(machine::dos_delete_file(machine_, "NONE.TXT"));
    EXPECT_EQ(machine::dos_last_error(machine_), machine::k_err_file_not_found);
}

TEST_F(Files, StandardOutputHandleGoesToTheConsole) {
    EXPECT_EQ(machine::dos_write(machine_, 1, "hi", 2), 2);
    EXPECT_EQ(t.frontend.output, "hi");
}

TEST_F(Files, TrueNameIsTheFullPathOfTheFileNamed) {
    // This folder is not mounted, so a link into it leads off the drive and has no DOS path.
    const TempFolder outside;
    outside.write_file("x.txt", "x");
    c_.write_file("boot/real.sys", "files=20");
    c_.write_file("PLAIN.TXT", "p");
    std::filesystem::create_symlink("boot/real.sys", c_.at("CONFIG.SYS"));
    std::filesystem::create_symlink(outside.str() + "/x.txt", c_.at("OUT.TXT"));
    // The relative cases start from here: "..\plain.txt" climbs to the root, and NEW.TXT falls in
    // BOOT.
    ASSERT_TRUE(machine::dos_change_directory(machine_, "\\BOOT"));
    struct Case {
        const char* path;
        const char* true_name;  // null: fails with the error
        int error;
    };
    const Case cases[] = {
        {"C:\\PLAIN.TXT", "C:\\PLAIN.TXT", 0},
        {"..\\plain.txt", "C:\\PLAIN.TXT", 0},
        {"NEW.TXT", "C:\\BOOT\\NEW.TXT", 0},  // a file that is not there yet
        {"C:\\", "C:\\", 0},
        {"\\CONFIG.SYS", "C:\\BOOT\\REAL.SYS", 0},  // a link names its target, by its DOS name
        {"\\OUT.TXT", nullptr, machine::k_err_path_not_found},
        {"\\NOWHERE\\A.TXT", nullptr, machine::k_err_path_not_found},
    };
    for (const Case& c : cases) {
        char out[128] = "unchanged";
        int ok = machine::dos_true_name(machine_, c.path, out, sizeof out);
        if (c.true_name) {
            EXPECT_EQ(ok, 1) << c.path;
            EXPECT_STREQ(out, c.true_name) << c.path;
        } else {
            EXPECT_EQ(ok, 0) << c.path;
            EXPECT_EQ(machine::dos_last_error(machine_), c.error) << c.path;
        }
    }
    // "C:\PLAIN.TXT" needs 13 bytes with its terminator, so eight are too few and the call fails.
    char small[8];
    EXPECT_EQ(machine::dos_true_name(machine_, "C:\\PLAIN.TXT", small, sizeof small), 0);
}

}  // namespace
