// The distribution copy: INSTALL.DAT read into its list, the diskette
// prompts, every entry copied or reported, and the failures that end it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "part_run.h"

namespace {

using namespace install;

using install_test::ends_with;
using install_test::InstallMachine;
using install_test::run_part;

// Expected once when the copying starts and again after each diskette prompt that was answered, so
// two prompts give three of these.
const std::string k_copying = "\n\nCopying files . . . please wait";

// The label is passed as the installer shows it, without blanks and in upper case: "[Disk 2]" in
// the list asks for DISK2.
std::string diskette_prompt(const std::string& label) {
    return "\n\nPlease insert in drive A: diskette with label " + label + " \n . . . press <ENTER> when ready";
}

// Every byte value, the line ends and Ctrl-Z among them.
std::string bytes_of(size_t n, int seed) {
    std::string out(n, '\0');
    // 31 is odd, so 256 bytes in a row run through all 256 values before the pattern repeats. Seed
    // 1 starts 1, 32, 63; another seed shifts the sequence, so files with different seeds cannot
    // pass for each other.
    for (size_t i = 0; i < n; ++i) out[i] = char((i * 31 + size_t(seed)) & 0xFF);
    return out;
}

void copy_everything(Install& in) { copy_distribution(in); }

TEST(DistributionCopy, FiveLineListPromptsTwiceAndCopiesThree) {
    InstallMachine m;
    // Seven lines, but the empty one and the one of three blanks do not count, which leaves two
    // labels and three files.
    m.a.write_file("INSTALL.DAT", "[Disk 1]\r\nQUAVOX.SYS\r\n\r\n   \r\nQUAVOX.COM\r\n[Disk 2]\r\nREADME\r\n");
    m.a.write_file("QUAVOX.SYS", bytes_of(20000, 1));
    m.a.write_file("QUAVOX.COM", bytes_of(300, 2));
    support::TempFolder disk2;
    disk2.write_file("README", "read me\r\n");
    const std::string second = diskette_prompt("DISK2");
    // Plays the user who changes diskettes. The second folder is mounted in A: only once the
    // output ends in the second prompt, so the files of the first diskette are still read from the
    // first folder. README exists on the second one alone.
    m.t.frontend.on_idle_poll = [&] {
        if (!ends_with(m.output(), second)) return;
        pc::DriveConfig disk;
        disk.host_folder = disk2.str();
        m.t.machine.dos().mount(0, disk);
    };

    EXPECT_EQ(run_part(m, "C:\\QUAVOX", "\r\r", copy_everything), 0);

    EXPECT_EQ(m.output(), k_copying + diskette_prompt("DISK1") + k_copying + second + k_copying);
    // Expected in the order of the names, not of the copying: the list has QUAVOX.SYS before
    // QUAVOX.COM.
    EXPECT_EQ(m.c.names("QUAVOX"), (std::vector<std::string>{"QUAVOX.COM", "QUAVOX.SYS", "README"}));
    EXPECT_EQ(m.c.read_file("QUAVOX/QUAVOX.SYS"), bytes_of(20000, 1));
    EXPECT_EQ(m.c.read_file("QUAVOX/QUAVOX.COM"), bytes_of(300, 2));
    EXPECT_EQ(m.c.read_file("QUAVOX/README"), "read me\r\n");
}

TEST(DistributionCopy, ListKeepsNormalisedLinesUpToCtrlZ) {
    InstallMachine m;
    m.a.write_file("INSTALL.DAT", "[Disk 1]\r\n"
                                  "\r\n"
                                  "   \r\n"
                                  "my file.txt\r\n"
                                  "sub\\a.txt\r\n"
                                  "tab\there\r\n"
                                  "[no close\r\n" +
                                      std::string(300, 'x') +
                                      "\r\n"
                                      "lone\rcr\r\n"
                                      "last\x1A"
                                      "after the end\r\n");
    std::vector<std::string> entries;
    // Stays -1 if the part ends before the list is read, which no real count can be.
    int count = -1;
    EXPECT_EQ(run_part(m, "C:\\QUAVOX", "",
                       [&](Install& in) {
                           // read_install_list fills a buffer that must already be there, so a
                           // test that calls it directly has to allocate it first.
                           in.file_list = static_cast<char*>(in.machine.heap().malloc(k_file_list_bytes));
                           read_install_list(in);
                           count = in.entry_count;
                           // The entries lie back to back, each closed by a zero byte, so the next
                           // one starts strlen + 1 further on. The loop stops by entry_count and
                           // does not look for an end mark in the buffer.
                           for (const char* e = in.file_list; entries.size() < in.entry_count; e += std::strlen(e) + 1)
                               entries.push_back(e);
                       }),
              0);
    EXPECT_EQ(count, 9);
    // Blanks go, but a tab stays. The line of 300 characters becomes two entries, 254 + 46. A lone
    // CR ends its entry, so "cr" is lost, and Ctrl-Z ends the list, though LAST before it still
    // counts.
    EXPECT_EQ(entries, (std::vector<std::string>{"[DISK1]", "MYFILE.TXT", "SUB\\A.TXT", "TAB\tHERE", "[NOCLOSE",
                                                 std::string(254, 'X'), std::string(46, 'X'), "LONE", "LAST"}));
    EXPECT_EQ(m.output(), "");
}

TEST(DistributionCopy, LabelLosesItsLastCharacterWhateverItIs) {
    InstallMachine m;
    // The last character goes without a check that it is a closing bracket: "[Disk 1" becomes
    // "[DISK1" and then DISK, and a lone "[" gives an empty label. Each still prompts, hence two
    // Enters.
    m.a.write_file("INSTALL.DAT", "[Disk 1\r\n[\r\n");
    EXPECT_EQ(run_part(m, "C:\\QUAVOX", "\r\r", copy_everything), 0);
    EXPECT_EQ(m.output(), k_copying + diskette_prompt("DISK") + k_copying + diskette_prompt("") + k_copying);
}

// Names of 99 characters take 100 bytes each with their terminators.
std::string list_taking(int bytes) {
    std::string list;
    int left = bytes;
    for (int i = 0; left > 0; ++i) {
        // The last name takes all that is left, between 100 and 199 bytes, so no short remainder
        // is ever needed. For 16385 that is 162 names of 100 bytes and one of 185, 163 in all. All
        // stay below the 254 characters at which a line is split.
        int chars = left >= 200 ? 99 : left - 1;
        // The number makes each name different. It takes 7 characters with the F, so the list must
        // be at least 8 bytes long, or the subtraction below wraps around.
        std::string name = "F" + std::to_string(100000 + i);
        name += std::string(size_t(chars) - name.size(), 'A');
        list += name + "\r\n";
        left -= chars + 1;
    }
    return list;
}

TEST(DistributionCopy, ListOfUpTo16385BytesIsAccepted) {
    struct Case {
        int bytes;
        int exit_code;
        const char* output;
    };
    // The two sides of the limit, one byte apart. The bytes counted are those of the stored
    // entries with their terminators, not the size of INSTALL.DAT, where each line ends in two
    // bytes.
    for (const Case& c : {Case{16385, 0, ""}, Case{16386, 1, "\n INSTALL.DAT too large . . ."}}) {
        InstallMachine m;
        std::string list = list_taking(c.bytes);
        m.a.write_file("INSTALL.DAT", list);
        int count = 0;
        int code = run_part(m, "C:\\QUAVOX", "", [&](Install& in) {
            in.file_list = static_cast<char*>(in.machine.heap().malloc(k_file_list_bytes));
            read_install_list(in);
            count = in.entry_count;
        });
        EXPECT_EQ(code, c.exit_code) << c.bytes;
        EXPECT_EQ(m.output(), c.output) << c.bytes;
        if (c.exit_code == 0) {
            // Each name has its own CR LF in the text, so counting these gives the number of
            // entries, 163 here.
            EXPECT_EQ(count, install_test::count_of(list, "\r\n"));
        }
    }
}

TEST(DistributionCopy, FatalFailuresBeforeAnyCopy) {
    struct Case {
        const char* name;
        bool list_present;
        bool memory;
        const char* output;
    };
    const Case cases[] = {
        {"no_list", false, true, "\n File INSTALL.DAT not found . . ."},
        {"no_memory_for_the_list", true, false, "\nERROR: not enough memory to run install\n"},
    };
    for (const Case& c : cases) {
        InstallMachine m;
        if (c.list_present) m.a.write_file("INSTALL.DAT", "README\r\n");
        // README is really there to be copied, so an empty destination shows that the run ended
        // before the first copy.
        m.a.write_file("README", "x");
        int code = run_part(m, "C:\\QUAVOX", "", [&](Install& in) {
            // Set inside the part, so that the start-up has its memory already and the first
            // allocation to fail is one made by the copy.
            if (!c.memory) in.machine.heap().fail_after(0);
            copy_distribution(in);
        });
        EXPECT_EQ(code, 1) << c.name;
        EXPECT_EQ(m.output(), c.output) << c.name;
        EXPECT_TRUE(m.c.names("QUAVOX").empty()) << c.name;
    }
}

TEST(DistributionCopy, EachEntryCopiedOrReportedAndTheCopyGoesOn) {
    InstallMachine m;
    // The list lies in a directory of the diskette, which is its current one.
    m.a.write_file("DIST/INSTALL.DAT",
                   "my file.txt\r\nSUB\\A.TXT\r\nSUB\\B.TXT\r\nREADME\r\n\\ROOT.TXT\r\nNEW1\\NEW2\\X.TXT\r\n"
                   "LOCKED.TXT\r\nLAST.TXT\r\n");
    // README is in the list but is not written here, which gives the "not found" line. ROOT.TXT
    // lies in the diskette's root, because its entry starts with a backslash and so does not
    // depend on the current directory.
    for (const char* name : {"DIST/MYFILE.TXT", "DIST/SUB/A.TXT", "DIST/SUB/B.TXT", "ROOT.TXT", "DIST/NEW1/NEW2/X.TXT",
                             "DIST/LOCKED.TXT", "DIST/LAST.TXT"})
        m.a.write_file(name, std::string("content of ") + name);
    machine::dos_change_directory(m.t.machine, "A:\\DIST");
    m.c.write_file("QUAVOX/LOCKED.TXT", "kept");
    // Without write permission the existing file cannot be opened as a destination. Its text
    // "kept" shows later that it was not touched.
    std::filesystem::permissions(m.c.at("QUAVOX/LOCKED.TXT"), std::filesystem::perms::owner_read);

    EXPECT_EQ(run_part(m, "C:\\QUAVOX", "", copy_everything), 0);

    // Three entries fail, each with its own message, and LAST.TXT after them is still copied. SUB
    // is one level and gets made; NEW1\NEW2 would need NEW1 first, which does not exist, so its
    // file is skipped.
    EXPECT_EQ(m.output(), k_copying +
                              "\n File A:README not found\n"
                              "\n Unable to create directory \\QUAVOX\\NEW1\\NEW2\n"
                              "\n Cannot open file \\QUAVOX\\LOCKED.TXT\n");
    EXPECT_EQ(m.c.names(), (std::vector<std::string>{"QUAVOX"}));
    EXPECT_EQ(m.c.names("QUAVOX"),
              (std::vector<std::string>{"LAST.TXT", "LOCKED.TXT", "MYFILE.TXT", "ROOT.TXT", "SUB"}));
    EXPECT_EQ(m.c.names("QUAVOX/SUB"), (std::vector<std::string>{"A.TXT", "B.TXT"}));
    EXPECT_EQ(m.c.read_file("QUAVOX/MYFILE.TXT"), "content of DIST/MYFILE.TXT");
    EXPECT_EQ(m.c.read_file("QUAVOX/SUB/A.TXT"), "content of DIST/SUB/A.TXT");
    EXPECT_EQ(m.c.read_file("QUAVOX/ROOT.TXT"), "content of ROOT.TXT");
    EXPECT_EQ(m.c.read_file("QUAVOX/LOCKED.TXT"), "kept");
    EXPECT_EQ(m.c.read_file("QUAVOX/LAST.TXT"), "content of DIST/LAST.TXT");
    // A directory that had to be made is not entered; one that was there is.
    char cwd[64];
    // Drives count from 1 in this call, so C: is 3, while mount() counts from 0 and has C: as 2.
    // The directory comes back without drive or leading backslash.
    ASSERT_TRUE(machine::dos_current_directory(m.t.machine, 3, cwd));
    EXPECT_STREQ(cwd, "QUAVOX");
}

TEST(DistributionCopy, NamesThatLeadOutOfTheDestinationAreNotCopied) {
    InstallMachine m;
    m.a.write_file("DIST/INSTALL.DAT",
                   "..\\OUTSIDE.TXT\r\nSUB\\..\\..\\UP.TXT\r\nSUB/../../UP.TXT\r\nC:\\AUTOEXEC.BAT\r\nA:OK.TXT\r\nOK.TXT\r\n");
    // The sources exist, so the entries are refused for where they lead and not because the file
    // is missing.
    m.a.write_file("OUTSIDE.TXT", "outside");
    m.a.write_file("UP.TXT", "up");
    m.a.write_file("DIST/OK.TXT", "ok");
    m.c.write_file("AUTOEXEC.BAT", "PROMPT $P$G\r\n");
    // The destination is two levels deep, so that a ".." that got through would land in QUAVOX,
    // where the check of its names below would see it.
    m.c.make_folder("QUAVOX/SUB");
    machine::dos_change_directory(m.t.machine, "A:\\DIST");

    EXPECT_EQ(run_part(m, "C:\\QUAVOX\\SUB", "", copy_everything), 0);

    // A drive letter is refused even when it is the diskette's own: A:OK.TXT is turned down, while
    // plain OK.TXT is copied. Forward slashes are treated like backslashes.
    EXPECT_EQ(m.output(), k_copying +
                              "\n File ..\\OUTSIDE.TXT leads out of the destination directory: not copied\n"
                              "\n File SUB\\..\\..\\UP.TXT leads out of the destination directory: not copied\n"
                              "\n File SUB/../../UP.TXT leads out of the destination directory: not copied\n"
                              "\n File C:\\AUTOEXEC.BAT leads out of the destination directory: not copied\n"
                              "\n File A:OK.TXT leads out of the destination directory: not copied\n");
    EXPECT_EQ(m.c.names(), (std::vector<std::string>{"AUTOEXEC.BAT", "QUAVOX"}));
    EXPECT_EQ(m.c.names("QUAVOX"), (std::vector<std::string>{"SUB"}));
    EXPECT_EQ(m.c.names("QUAVOX/SUB"), (std::vector<std::string>{"OK.TXT"}));
    EXPECT_EQ(m.c.read_file("AUTOEXEC.BAT"), "PROMPT $P$G\r\n");
}

TEST(DistributionCopy, FullDiskEndsTheInstallerAndLeavesNoPartialFile) {
    InstallMachine m;
    pc::DriveConfig small;
    small.host_folder = m.c.str();
    // FIRST.TXT takes 1000 of the 30000 bytes, and the 40000 of BIG.BIN do not fit in the 29000
    // left. Unlike a missing file, this ends the run with exit code 1, so AFTER.TXT is never
    // copied although it would fit.
    small.free_bytes = 30000;
    m.t.machine.dos().mount(2, small);
    m.a.write_file("INSTALL.DAT", "FIRST.TXT\r\nBIG.BIN\r\nAFTER.TXT\r\n");
    m.a.write_file("FIRST.TXT", bytes_of(1000, 3));
    m.a.write_file("BIG.BIN", bytes_of(40000, 4));
    m.a.write_file("AFTER.TXT", "after");

    EXPECT_EQ(run_part(m, "C:\\QUAVOX", "", copy_everything), 1);

    EXPECT_EQ(m.output(), k_copying + "\n\nERROR - Insufficient disk space!\n");
    EXPECT_EQ(m.c.names("QUAVOX"), (std::vector<std::string>{"FIRST.TXT"}));
    EXPECT_EQ(m.c.read_file("QUAVOX/FIRST.TXT"), bytes_of(1000, 3));
    // The space the partial file took is free again.
    machine::DiskFree free;
    ASSERT_TRUE(machine::dos_free_space(m.t.machine, 3, free));
    // 30000 less the 1000 of FIRST.TXT. Anything left of BIG.BIN would make the figure smaller.
    EXPECT_EQ(int64_t(free.avail_clusters) * free.sectors_per_cluster * free.bytes_per_sector, 29000);
}

TEST(CopyFile, DestinationIsTakenFromTheRootOfTheDestinationDrive) {
    struct Case {
        const char* destination;
        const char* lands_in;
    };
    const Case cases[] = {
        {"C:\\QUAVOX", "QUAVOX/F.TXT"},
        {"C:QUAVOX", "QUAVOX/F.TXT"},  // not QUAVOX/QUAVOX, although \QUAVOX is current
        {"C:", "F.TXT"},               // the root, after the dialogue took C:\ to C:
    };
    for (const Case& c : cases) {
        InstallMachine m;
        m.a.write_file("F.TXT", "f");
        // Calls copy_file without a list or prompts, so the only thing that differs between the
        // cases is how the destination was typed.
        EXPECT_EQ(run_part(m, c.destination, "", [](Install& in) { copy_file(in, "F.TXT", in.state.dest_dir); }), 0);
        EXPECT_EQ(m.output(), "") << c.destination;
        EXPECT_EQ(m.c.read_file(c.lands_in), "f") << c.destination;
        EXPECT_FALSE(m.c.exists("QUAVOX/QUAVOX")) << c.destination;
    }
}

// A copy onto its own source (the diskette's folder is the destination)
// empties the source as the destination is made: fewer bytes come than the
// file had when it was opened. No empty file is left as if installed.
TEST(CopyFile, SourceThatShrinksDuringTheCopyIsAFailedCopy) {
    InstallMachine m;
    m.c.write_file("QUAVOX/BIG.BIN", bytes_of(40000, 5));
    pc::DriveConfig a;
    // A: now shows the very folder that is the destination, so source and destination are one file
    // under two names.
    a.host_folder = m.c.at("QUAVOX").string();
    m.t.machine.dos().mount(0, a);
    int copied = -1;
    EXPECT_EQ(run_part(m, "C:\\QUAVOX", "", [&](Install& in) { copied = copy_file(in, "BIG.BIN", in.state.dest_dir); }),
              0);
    // 0 reports the failed copy to the caller, while the part itself still ends with 0: the
    // failure is not fatal. The starting value of -1 tells this from a copy_file that never
    // returned.
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(m.output(), "\n File A:BIG.BIN not found\n");
    // Removing the failed destination removes the source as well, since they are the same file.
    EXPECT_FALSE(m.c.exists("QUAVOX/BIG.BIN"));
}

TEST(CopyFile, CarriesAFileOfSeveralPiecesThroughTheCopyBufferAlone) {
    InstallMachine m;
    // Three full pieces and a rest of 5 bytes. The test pattern repeats every 256 bytes, but 16386
    // is 2 more than a multiple of that, so each piece starts at another point of it and a lost or
    // swapped piece would show.
    m.a.write_file("BIG.BIN", bytes_of(3 * 16386 + 5, 7));
    EXPECT_EQ(run_part(m, "C:\\QUAVOX", "",
                       [](Install& in) {
                           in.machine.heap().fail_after(0);  // no memory beyond what the start-up took
                           copy_file(in, "BIG.BIN", in.state.dest_dir);
                       }),
              0);
    EXPECT_EQ(m.output(), "");
    EXPECT_EQ(m.c.read_file("QUAVOX/BIG.BIN"), bytes_of(3 * 16386 + 5, 7));
}

TEST(DirectoryPart, TextBeforeTheLastBackslashOrTheRoot) {
    struct Case {
        const char* path;
        const char* dir;
    };
    // When the only backslash is the first character, or there is none, the part before it would
    // be empty and the root stands in for it. A path without a leading backslash otherwise stays
    // relative: QUAVOX\A.TXT gives QUAVOX.
    const Case cases[] = {
        {"\\QUAVOX\\QUAVOX.SYS", "\\QUAVOX"}, {"\\QUAVOX\\SUB\\A.TXT", "\\QUAVOX\\SUB"},
        {"\\QUAVOX.SYS", "\\"},               {"QUAVOX.SYS", "\\"},
        {"QUAVOX\\A.TXT", "QUAVOX"},
    };
    for (const Case& c : cases) {
        char out[k_install_path_bytes];
        directory_part(c.path, out);
        EXPECT_STREQ(out, c.dir) << c.path;
    }
}

}  // namespace
