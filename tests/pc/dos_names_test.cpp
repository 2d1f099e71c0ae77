/*
 * Checks the names DOS shows for host files: a name that fits eight characters plus three is shown
 * in upper case, and one that does not gets an alias computed from the name and a candidate
 * number. The fit check and the alias are tried alone first, then compared with what a folder
 * listing gives, and at last files are opened through a mounted drive by several spellings. Each
 * test makes its own temporary folders, so none depends on another.
 */
#include <gtest/gtest.h>

#include <regex>

#include "pc/dos/state.h"
#include "support/test_machine.h"

namespace {

using support::TempFolder;
using support::TestMachine;

std::string shown_name(const std::vector<pc::FolderName>& names, const std::string& host) {
    for (const auto& n : names)
        if (n.host == host) return n.dos;
    // The marker cannot be a DOS name, so a host name that is not listed fails a comparison with a
    // real name.
    return "<absent>";
}

TEST(Names, FittingNamesAreShownUpperCase) {
    struct Case {
        const char* host;
        bool fits;
    };
    const Case cases[] = {
        {"song.qv1", true},   {"SONG.QV1", true},  {"A", true},          {"12345678.123", true},
        {"a-b_c{}.$~!", true}, {"123456789.QV", false}, {"song.qv12", false}, {"two.dots.qv", false},
        {"with space", false}, {".profile", false}, {"trail.", false},   {"caf\xc3\xa9.qv", false},
        {"a+b.qv", false},
    };
    for (const auto& c : cases) EXPECT_EQ(pc::fits_8_3(c.host), c.fits) << c.host;
}

TEST(Names, AliasesAreStableAndShapedLikeDosNames) {
    // Three characters, the tilde and four more fill the eight places exactly. The first part may
    // be shorter or empty, because a name such as +++ holds nothing DOS allows.
    const std::regex shape(R"([A-Z0-9_!#$%&'()@^`{}~-]{0,3}~[0-9A-Z]{4}(\.[A-Z0-9_!#$%&'()@^`{}~-]{1,3})?)");
    for (const char* host : {"Long Folder Name", "song.qv12", "two.dots.qv", ".profile", "caf\xc3\xa9.qv", "+++"}) {
        std::string alias = pc::alias_for(host, 0);
        EXPECT_TRUE(std::regex_match(alias, shape)) << host << " -> " << alias;
        EXPECT_TRUE(pc::fits_8_3(alias)) << alias;
        EXPECT_NE(alias, pc::alias_for(host, 1)) << "a second candidate exists";
    }
    // Fixed values: an alias must not change between runs or builds.
    EXPECT_EQ(pc::alias_for("Long Folder Name", 0).substr(0, 4), "LON~");
    EXPECT_EQ(pc::alias_for("song.qv12", 0).substr(0, 4), "SON~");
    EXPECT_EQ(pc::alias_for("song.qv12", 0), "SON~EE03.Q~2");
    // The part before the dot fills indexes 0 to 7, so the extension starts at 8. Four letters do
    // not fit there, so "text" becomes T, a tilde and one more character.
    EXPECT_EQ(pc::alias_for("report.text", 0).substr(8), ".T~T");
}

TEST(Names, AnAliasDoesNotDependOnTheOtherNamesInTheFolder) {
    TempFolder alone, crowded;
    alone.write_file("Long Folder Name", "");
    crowded.write_file("Long Folder Name", "");
    // The neighbours begin with the same letters, so an alias numbered by its place among similar
    // names would differ between the two folders.
    for (int i = 0; i < 50; ++i) crowded.write_file("Long Folder Name " + std::to_string(i), "");
    EXPECT_EQ(shown_name(pc::list_folder_names(alone.path()), "Long Folder Name"),
              shown_name(pc::list_folder_names(crowded.path()), "Long Folder Name"));
}

TEST(Names, CollisionsAreSettledTheSameWayEveryTime) {
    TempFolder f;
    // These are three files only where the host file system tells case apart; elsewhere they would
    // overwrite one another.
    for (const char* n : {"song.qv1", "SONG.QV1", "Song.Qv1"}) f.write_file(n, n);
    auto names = pc::list_folder_names(f.path());
    EXPECT_EQ(shown_name(names, "SONG.QV1"), "SONG.QV1");  // the upper-case spelling keeps the name
    std::string a = shown_name(names, "Song.Qv1"), b = shown_name(names, "song.qv1");
    EXPECT_NE(a, "SONG.QV1");
    EXPECT_NE(b, "SONG.QV1");
    EXPECT_NE(a, b);
    EXPECT_EQ(a, pc::alias_for("Song.Qv1", 0));
    EXPECT_EQ(b, pc::alias_for("song.qv1", 0));

    // An alias that meets a name which fits gives way to it.
    TempFolder g;
    // The long name's first candidate now exists as a real file that fits, so the long name has to
    // move on to candidate 1.
    std::string taken = pc::alias_for("Long Folder Name", 0);
    g.write_file(taken, "");
    g.write_file("Long Folder Name", "");
    auto gn = pc::list_folder_names(g.path());
    EXPECT_EQ(shown_name(gn, taken), taken);
    EXPECT_EQ(shown_name(gn, "Long Folder Name"), pc::alias_for("Long Folder Name", 1));
}

TEST(Names, LookUpsTakeTheHostNameTheShownNameOrAnyCase) {
    TestMachine t;
    TempFolder& c = t.mount_temp(2);
    machine::dos_select_drive(t.machine, 2);
    // The file sits in a folder whose name needs an alias, so each path below tests the look-up of
    // a folder and of a file at once.
    c.write_file("My Sounds/bell.qv1", "bell");
    c.write_file("MiXeD.Qv1", "mixed");
    std::string alias = pc::alias_for("My Sounds", 0);
    machine::Machine& m = t.machine;
    for (const std::string& path : std::vector<std::string>{"My Sounds\\bell.qv1", "my sounds\\BELL.QV1", alias + "\\bell.QV1",
                             "C:/My Sounds/Bell.qv1"}) {
        machine::Stream* s = machine::fopen(m, path.c_str(), "rb");
        EXPECT_NE(s, nullptr) << path;
        if (s) machine::fclose(m, s);
    }
    EXPECT_NE(machine::fopen(m, "mixed.qv1", "rb"), nullptr);
    EXPECT_NE(machine::fopen(m, "MIXED.QV1", "rb"), nullptr);
}

}  // namespace
