#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/test_machine.h"

namespace {

using support::TempFolder;
using support::TestMachine;

class Files : public ::testing::Test {
protected:
    void SetUp() override { t.machine.dos().select_drive(2); }
    TestMachine t;
    pc::Dos& dos = t.machine.dos();
    TempFolder& c_ = t.mount_temp(2);
};

TEST_F(Files, CreateWriteSeekReadBack) {
    int h = dos.create("C:\\data.bin");
    ASSERT_GE(h, 5);
    EXPECT_EQ(dos.write(h, "abcdef", 6), 6);
    EXPECT_EQ(dos.seek(h, 2, machine::k_seek_set), 2);
    char buf[8] = {};
    EXPECT_EQ(dos.read(h, buf, 3), 3);
    EXPECT_STREQ(buf, "cde");
    EXPECT_EQ(dos.seek(h, -1, machine::k_seek_end), 5);
    EXPECT_EQ(dos.seek(h, 0, machine::k_seek_cur), 5);
    EXPECT_EQ(dos.read(h, buf, 8), 1);
    EXPECT_EQ(dos.read(h, buf, 8), 0);
    ASSERT_TRUE(dos.close(h));
    EXPECT_EQ(c_.read_file("DATA.BIN"), "abcdef");  // new names are made upper case
    EXPECT_FALSE(dos.close(h));
    EXPECT_EQ(dos.last_error(), machine::k_err_invalid_handle);
}

TEST_F(Files, CreateReplacesAndAWriteOfNothingSetsTheEnd) {
    c_.write_file("old.txt", "0123456789");
    int h = dos.create("OLD.TXT");
    ASSERT_GE(h, 0);
    EXPECT_EQ(c_.read_file("old.txt"), "");  // the host's own spelling is the file replaced
    dos.write(h, "0123456789", 10);
    dos.seek(h, 4, machine::k_seek_set);
    EXPECT_EQ(dos.write(h, "", 0), 0);
    dos.close(h);
    EXPECT_EQ(c_.read_file("old.txt"), "0123");
    EXPECT_FALSE(c_.exists("OLD.TXT"));
}

TEST_F(Files, OpenModesAreKept) {
    c_.write_file("A.TXT", "x");
    int r = dos.open("a.txt", machine::k_open_read);
    ASSERT_GE(r, 0);
    EXPECT_EQ(dos.write(r, "y", 1), -1);
    EXPECT_EQ(dos.last_error(), machine::k_err_access_denied);
    int w = dos.open("A.TXT", machine::k_open_write);
    char c;
    EXPECT_EQ(dos.read(w, &c, 1), -1);
    EXPECT_EQ(dos.write(w, "z", 1), 1);
    EXPECT_EQ(dos.read(r, &c, 1), 1);
    EXPECT_EQ(c, 'z');
    EXPECT_EQ(dos.open("A.TXT", 3), -1);
    EXPECT_EQ(dos.last_error(), 12);  // invalid access code
}

struct OpenFailure {
    const char* name;
    const char* path;
    int error;
};

TEST_F(Files, OpenFailsCleanly) {
    c_.make_folder("DIR");
    ASSERT_EQ(mkfifo(c_.at("PIPE.QV1").c_str(), 0600), 0);
    c_.write_file("RO.TXT", "r");
    std::filesystem::permissions(c_.at("RO.TXT"), std::filesystem::perms::owner_read);
    const OpenFailure cases[] = {
        {"missing file", "NONE.TXT", machine::k_err_file_not_found},
        {"missing folder", "\\NODIR\\A.TXT", machine::k_err_path_not_found},
        {"a folder", "DIR", machine::k_err_access_denied},
        {"a FIFO is never opened", "PIPE.QV1", machine::k_err_access_denied},
        {"unmounted drive", "Q:A.TXT", machine::k_err_invalid_drive},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dos.open(c.path, machine::k_open_read), -1) << c.name;
        EXPECT_EQ(dos.last_error(), c.error) << c.name;
    }
    EXPECT_EQ(dos.create("PIPE.QV1"), -1);
    EXPECT_EQ(dos.open("RO.TXT", machine::k_open_write), -1);
    EXPECT_EQ(dos.last_error(), machine::k_err_access_denied);
    EXPECT_EQ(dos.create("RO.TXT"), -1);
    EXPECT_EQ(dos.create("BAD NAME.TXT"), -1);
    EXPECT_GE(dos.open("RO.TXT", machine::k_open_read), 0);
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
    ASSERT_TRUE(dos.make_directory("\\DIR"));
    ASSERT_TRUE(dos.make_directory("\\LONGFOLDERNAME"));
    EXPECT_TRUE(std::filesystem::is_directory(c_.at("LONGFOLD")));
    for (const Case& c : cases) {
        int h = dos.create(c.typed);
        ASSERT_GE(h, 0) << c.typed;
        EXPECT_EQ(dos.write(h, c.typed, 2), 2);
        dos.close(h);
        EXPECT_EQ(c_.read_file(c.made), std::string(c.typed, 2)) << c.typed;
    }
    // The cut name finds what is there, whatever follows the eighth character.
    int h = dos.open("ABCDEFGHXYZ", machine::k_open_read);
    ASSERT_GE(h, 0);
    char buf[4] = {};
    EXPECT_EQ(dos.read(h, buf, 3), 2);
    EXPECT_STREQ(buf, "C:");
    dos.close(h);
    EXPECT_TRUE(dos.rename_file("NAME.TEX", "RENAMEDFILE.TEXT"));
    EXPECT_TRUE(c_.exists("RENAMEDF.TEX"));
    EXPECT_TRUE(dos.delete_file("\\RENAMEDFILE.TEXTS"));
    EXPECT_FALSE(c_.exists("RENAMEDF.TEX"));
    // Not names to cut: they stay refused.
    EXPECT_EQ(dos.create("A.B.C"), -1);
    EXPECT_EQ(dos.create(".HIDDENNAME"), -1);
}

TEST_F(Files, AHostSpellingIsFoundAsTypedBeforeItIsCut) {
    c_.write_file("abcdefghijk.txt", "host");
    c_.write_file("ABCDEFGH.TXT", "dos");
    char buf[8] = {};
    int h = dos.open("abcdefghijk.txt", machine::k_open_read);
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos.read(h, buf, 4), 4);
    EXPECT_STREQ(buf, "host");
    dos.close(h);
    h = dos.open("ABCDEFGHIJ.TXT", machine::k_open_read);
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos.read(h, buf, 4), 3);
    EXPECT_EQ(std::string(buf, 3), "dos");
    dos.close(h);
}

TEST_F(Files, HandlesRunOutAndProgramEndClosesThem) {
    c_.write_file("A.TXT", "x");
    std::vector<int> handles;
    for (;;) {
        int h = dos.open("A.TXT", machine::k_open_read);
        if (h < 0) break;
        handles.push_back(h);
    }
    EXPECT_EQ(dos.last_error(), machine::k_err_too_many_files);
    EXPECT_EQ(handles.size(), 15u);  // 20 per program less the five standard ones
    dos.close_all_files();
    EXPECT_GE(dos.open("A.TXT", machine::k_open_read), 0);

    static int opened;
    opened = -1;
    auto program = [](machine::Machine& m, int, char**) {
        opened = m.dos().open("A.TXT", machine::k_open_read);
        return 0;
    };
    dos.close_all_files();
    pc::run_program(t.machine, program, {});
    ASSERT_GE(opened, 0);
    EXPECT_FALSE(dos.close(opened));  // DOS closed it when the program ended
}

TEST_F(Files, DeleteRenameAndAttributes) {
    c_.write_file("A.TXT", "abc");
    c_.write_file(".hidden", "h");
    c_.make_folder("SUB");
    int attrib = -1;
    ASSERT_TRUE(dos.get_attributes("A.TXT", attrib));
    EXPECT_EQ(attrib, machine::k_attr_archive);
    ASSERT_TRUE(dos.get_attributes("SUB", attrib));
    EXPECT_EQ(attrib, machine::k_attr_directory);
    ASSERT_TRUE(dos.get_attributes(".hidden", attrib));
    EXPECT_TRUE(attrib & machine::k_attr_hidden);

    ASSERT_TRUE(dos.rename_file("A.TXT", "SUB\\B.TXT"));
    EXPECT_EQ(c_.read_file("SUB/B.TXT"), "abc");
    EXPECT_FALSE(dos.rename_file("NONE.TXT", "C.TXT"));
    EXPECT_EQ(dos.last_error(), machine::k_err_file_not_found);
    c_.write_file("C.TXT", "c");
    EXPECT_FALSE(dos.rename_file("C.TXT", "SUB\\B.TXT"));
    EXPECT_EQ(dos.last_error(), machine::k_err_access_denied);

    ASSERT_TRUE(dos.delete_file("\\SUB\\b.txt"));
    EXPECT_FALSE(c_.exists("SUB/B.TXT"));
    EXPECT_FALSE(dos.delete_file("SUB"));
    EXPECT_FALSE(dos.delete_file("NONE.TXT"));
    EXPECT_EQ(dos.last_error(), machine::k_err_file_not_found);
}

TEST_F(Files, StandardOutputHandleGoesToTheConsole) {
    EXPECT_EQ(dos.write(1, "hi", 2), 2);
    EXPECT_EQ(t.frontend.output, "hi");
}

TEST_F(Files, TrueNameIsTheFullPathOfTheFileNamed) {
    const TempFolder outside;
    outside.write_file("x.txt", "x");
    c_.write_file("boot/real.sys", "files=20");
    c_.write_file("PLAIN.TXT", "p");
    std::filesystem::create_symlink("boot/real.sys", c_.at("CONFIG.SYS"));
    std::filesystem::create_symlink(outside.str() + "/x.txt", c_.at("OUT.TXT"));
    ASSERT_TRUE(dos.change_directory("\\BOOT"));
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
        int ok = dos.true_name(c.path, out, sizeof out);
        if (c.true_name) {
            EXPECT_EQ(ok, 1) << c.path;
            EXPECT_STREQ(out, c.true_name) << c.path;
        } else {
            EXPECT_EQ(ok, 0) << c.path;
            EXPECT_EQ(dos.last_error(), c.error) << c.path;
        }
    }
    char small[8];
    EXPECT_EQ(dos.true_name("C:\\PLAIN.TXT", small, sizeof small), 0);
}

}  // namespace
