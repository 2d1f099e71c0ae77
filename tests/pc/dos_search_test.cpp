/*
 * Checks the DOS file search against real host folders: which names a pattern and an attribute
 * mask select, in what order, and what size, time and attributes each entry carries. Most tests
 * share a fixture that fills drive C and then gather a whole search into a list, so they check
 * order as well as content. Others drive the first and next calls by hand, to change the folder in
 * mid-search or to interleave two searches. The last two cover host files too large for DOS and
 * the bulk look-up of a folder's entries.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "pc/dos/state.h"
#include "support/test_machine.h"

namespace {

using support::TempFolder;
using support::TestMachine;

// Keeps the names in the order the search gives them, so a comparison with a list also checks
// sorting. A search that fails at once gives an empty list; the reason is then in the last DOS
// error.
std::vector<std::string> find_all(machine::Machine& m, const char* pattern, int attrib = 0) {
    std::vector<std::string> names;
    machine::FindData dta;
    for (int ok = machine::dos_find_first(m, pattern, attrib, dta); ok; ok = machine::dos_find_next(m, dta)) names.push_back(dta.name);
    return names;
}

using Names = std::vector<std::string>;

class Search : public ::testing::Test {
protected:
    void SetUp() override {
        // Ten ordinary files. F.QV12 has an extension of four characters and so appears under an
        // alias, and G.qv2 is shown in upper case. The folder and the dot-file added below must
        // stay out of a search with attribute 0.
        for (const char* n : {"A.QV", "B.QV1", "C.QVX", "E.Q", "F.QV12", "NOEXT", "AB", "ABC.TXT",
                              "G.qv2", "LONGNAME.QV3"})
            c_.write_file(n, "data");
        c_.make_folder("DIR.QV");
        c_.write_file(".hidden.qv1", "h");
        machine::dos_select_drive(t.machine, 2);
    }
    // The order of these members matters: the machine reference and the mounted folder are both
    // taken from t, so t must be constructed first.
    TestMachine t;
    machine::Machine& m = t.machine;
    TempFolder& c_ = t.mount_temp(2);
};

struct WildCase {
    const char* pattern;
    Names found;
};

TEST_F(Search, WildcardsMatchAsDosMatchesThem) {
    // A question mark also matches the blank after a short field, which is why "*.qv?" finds A.QV
    // and "*.?" finds names without an extension. F.QV12 is missing from the QV patterns because
    // its alias ends in .Q~2.
    const WildCase cases[] = {
        {"*.qv?", {"A.QV", "B.QV1", "C.QVX", "G.QV2", "LONGNAME.QV3"}},
        {"*.QV", {"A.QV"}},
        {"*.", {"AB", "NOEXT"}},
        {"*", {"AB", "NOEXT"}},  // a pattern without a dot asks for no extension
        {"??", {"AB"}},
        {"A?", {"AB"}},
        {"?.QV?", {"A.QV", "B.QV1", "C.QVX", "G.QV2"}},
        {"A*.*", {"A.QV", "AB", "ABC.TXT"}},
        {"A*Z.TXT", {"ABC.TXT"}},  // what follows '*' in a field is dropped
        {"LONGNAMEXYZ.QV3", {"LONGNAME.QV3"}},  // as are characters past eight
        {"b.qv1", {"B.QV1"}},
        {"*.QV12", {"B.QV1"}},  // the pattern's extension is cut to three as well
        {"*.?", {"AB", "E.Q", "NOEXT"}},
        {"C:\\*.T*", {"ABC.TXT"}},
    };
    for (const auto& c : cases) EXPECT_EQ(find_all(m, c.pattern), c.found) << c.pattern;
    EXPECT_EQ(find_all(m, "*.*").size(), 10u);  // every ordinary file, F.QV12 under its alias
}

TEST_F(Search, AliasesKeepAFittingExtensionOnly) {
    c_.write_file("two.dots.qv", "x");  // its extension is QV: a sound file
    std::string alias = pc::alias_for("two.dots.qv", 0);
    EXPECT_EQ(find_all(m, "*.QV"), (Names{"A.QV", alias}));
    Names all = find_all(m, "*.*");
    // QV12 is too long to keep, so the alias ends in .Q~2 and "*.QV" passes it by, while
    // two.dots.qv keeps its QV and is found.
    std::string long_ext = pc::alias_for("F.QV12", 0);
    EXPECT_NE(std::find(all.begin(), all.end(), long_ext), all.end());
    EXPECT_EQ(long_ext.substr(long_ext.find('.')), ".Q~2");
}

TEST_F(Search, AttributeZeroFindsOrdinaryFilesOnly) {
    c_.write_file("RO.QV1", "r");
    std::filesystem::permissions(c_.at("RO.QV1"), std::filesystem::perms::owner_read);
    // The FIFO, the socket and the link to a device all have names that match the pattern below,
    // so only their kind can keep them out of the results.
    ASSERT_EQ(mkfifo(c_.at("PIPE.QV1").c_str(), 0600), 0);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string sock_path = c_.at("SOCK.QV1").string();
    // The path is copied into a fixed array next; strictly less leaves room for the closing zero.
    ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, sock_path.c_str());
    // Binding is what creates the socket's entry in the folder.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(symlink("/dev/null", c_.at("NULL.QV1").c_str()), 0);

    EXPECT_EQ(find_all(m, "*.QV?"), (Names{"A.QV", "B.QV1", "C.QVX", "G.QV2", "LONGNAME.QV3", "RO.QV1"}));
    machine::FindData dta;
    ASSERT_TRUE(machine::dos_find_first(m, "RO.QV1", 0, dta));
    // Read-only does not hide a file from a search with attribute 0; it is only reported along
    // with the archive bit.
    EXPECT_EQ(dta.attrib, machine::k_attr_archive | machine::k_attr_read_only);
    EXPECT_EQ(dta.size, 1u);

    // The mask adds to the ordinary files and does not replace them: the six found above, DIR.QV
    // and the alias of .hidden.qv1 make eight.
    Names with_dirs_and_hidden = find_all(m, "*.QV?", machine::k_attr_directory | machine::k_attr_hidden);
    EXPECT_EQ(std::set<std::string>(with_dirs_and_hidden.begin(), with_dirs_and_hidden.end()).count("DIR.QV"), 1u);
    EXPECT_EQ(with_dirs_and_hidden.size(), 8u);  // the folder and the dot-file join; special files never
    // Asking for the volume label is the exception: ordinary files are not returned with it.
    EXPECT_EQ(find_all(m, "*.*", machine::k_attr_volume), Names{});
    close(sock);
}

TEST_F(Search, SubdirectoriesBeginWithDotEntries) {
    c_.write_file("DIR.QV/IN.QV1", "x");
    // The dot entries count as folders, so they come only when the mask asks for folders, as the
    // next search shows.
    EXPECT_EQ(find_all(m, "DIR.QV\\*.*", machine::k_attr_directory), (Names{".", "..", "IN.QV1"}));
    EXPECT_EQ(find_all(m, "DIR.QV\\*.*"), Names{"IN.QV1"});
    // After the change of folder, a pattern without a path searches DIR.QV, and ".." leads back to
    // the root.
    ASSERT_TRUE(machine::dos_change_directory(m, "DIR.QV"));
    EXPECT_EQ(find_all(m, "*.QV?"), Names{"IN.QV1"});
    EXPECT_EQ(find_all(m, "..\\B.*"), Names{"B.QV1"});
}

TEST_F(Search, NothingFoundAndBadFolders) {
    // The last error tells an empty result from a bad path: no match, a missing folder and an
    // unknown drive each leave their own code.
    machine::FindData dta;
    EXPECT_FALSE(machine::dos_find_first(m, "*.ZZZ", 0, dta));
    EXPECT_EQ(machine::dos_last_error(m), machine::k_err_no_more_files);
    EXPECT_FALSE(machine::dos_find_first(m, "\\NODIR\\*.*", 0, dta));
    EXPECT_EQ(machine::dos_last_error(m), machine::k_err_path_not_found);
    EXPECT_FALSE(machine::dos_find_first(m, "Q:*.*", 0, dta));
    EXPECT_EQ(machine::dos_last_error(m), machine::k_err_invalid_drive);
    // A name without wildcards matches one entry, so the next call ends the search with the same
    // error as a pattern that matched nothing.
    ASSERT_TRUE(machine::dos_find_first(m, "A.QV", 0, dta));
    EXPECT_FALSE(machine::dos_find_next(m, dta));
    EXPECT_EQ(machine::dos_last_error(m), machine::k_err_no_more_files);
}

TEST_F(Search, TheFolderIsReadWhenTheSearchBegins) {
    machine::FindData dta;
    ASSERT_TRUE(machine::dos_find_first(m, "*.QV?", 0, dta));
    // LATE.QV1 matches but was not there at the start, and G.qv2 goes after the start. The results
    // below still show G.QV2 and not LATE.QV1, so later changes do not reach a running search.
    c_.write_file("LATE.QV1", "x");
    std::filesystem::remove(c_.at("G.qv2"));
    Names rest;
    while (machine::dos_find_next(m, dta)) rest.push_back(dta.name);
    EXPECT_EQ(rest, (Names{"B.QV1", "C.QVX", "G.QV2", "LONGNAME.QV3"}));
}

// The transfer area holds each search's place: two areas go on side by side,
// and an area begun again starts over.
TEST_F(Search, EachTransferAreaKeepsItsOwnSearch) {
    machine::FindData qv, qv1;
    ASSERT_TRUE(machine::dos_find_first(m, "*.QV?", 0, qv));
    ASSERT_TRUE(machine::dos_find_first(m, "*.QV1", 0, qv1));
    EXPECT_STREQ(qv.name, "A.QV");
    EXPECT_STREQ(qv1.name, "B.QV1");
    ASSERT_TRUE(machine::dos_find_next(m, qv));
    EXPECT_STREQ(qv.name, "B.QV1");
    // Only B.QV1 matches this narrower pattern, so this search is over while the other still has
    // entries to give.
    EXPECT_FALSE(machine::dos_find_next(m, qv1));
    ASSERT_TRUE(machine::dos_find_next(m, qv));
    EXPECT_STREQ(qv.name, "C.QVX");
    ASSERT_TRUE(machine::dos_find_first(m, "*.QV?", 0, qv));
    EXPECT_STREQ(qv.name, "A.QV");
    // An area that no search has filled must fail like a finished search.
    machine::FindData never_begun;
    EXPECT_FALSE(machine::dos_find_next(m, never_begun));
    EXPECT_EQ(machine::dos_last_error(m), machine::k_err_no_more_files);
}

TEST_F(Search, EntryTimesAndSizesComeFromTheHost) {
    c_.write_file("SIZED.QV1", std::string(1234, 'x'));
    struct tm tm{};
    tm.tm_year = 1993 - 1900;
    // Months count from zero here but from one in a DOS date, so May is 4 now and 5 in the check
    // below.
    tm.tm_mon = 4;
    tm.tm_mday = 17;
    tm.tm_hour = 13;
    tm.tm_min = 45;
    tm.tm_sec = 30;
    // Lets mktime work out whether summer time applies, so the local clock time stays 13:45:30 in
    // any time zone.
    tm.tm_isdst = -1;
    time_t when = mktime(&tm);
    timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, c_.at("SIZED.QV1").c_str(), times, 0), 0);
    machine::FindData dta;
    ASSERT_TRUE(machine::dos_find_first(m, "SIZED.QV1", 0, dta));
    EXPECT_EQ(dta.size, 1234u);
    // The hour starts at bit 11, the minute at bit 5, and seconds are kept in steps of two, so 30
    // is stored as 15. 13:45:30 gives 26624 + 1440 + 15 = 28079.
    EXPECT_EQ(dta.time, (13 << 11) | (45 << 5) | 15);
    // Years count from 1980 and start at bit 9, the month at bit 5: 6656 + 160 + 17 = 6833.
    EXPECT_EQ(dta.date, ((1993 - 1980) << 9) | (5 << 5) | 17);
}

TEST(SearchMany, AThousandFilesAreAllFoundOnce) {
    TestMachine t;
    TempFolder& c = t.mount_temp(2);
    machine::dos_select_drive(t.machine, 2);
    // Names run from snd0.qv0 to snd999.qv9. They all fit eight plus three, so no alias can
    // disturb the count or the order.
    for (int i = 0; i < 1000; ++i) c.write_file("snd" + std::to_string(i) + ".qv" + std::to_string(i % 10), "x");
    Names found = find_all(t.machine, "*.QV?");
    EXPECT_EQ(found.size(), 1000u);
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()).size(), 1000u);
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
}

// A host file larger than DOS can describe is not on the disk at all: no
// search shows it, opening it fails as for a missing file, and nothing DOS
// does writes over it. Sparse files, so no disk space is used.
TEST(LargeHostFiles, OverTwoGibibytesMinusOneDosSeesNoFile) {
    struct Case {
        int64_t size;
        bool seen;
    };
    // The largest size accepted is 2147483647, and one byte more is already refused. The last size
    // would look like 5 bytes if it were cut to 32 bits, so it catches a check made after the cut.
    const Case cases[] = {{0x7FFFFFFF, true}, {0x80000000LL, false}, {0x100000000LL + 5, false}};
    for (const Case& c : cases) {
        TestMachine t;
        TempFolder& c_ = t.mount_temp(2);
        c_.write_file("small.txt", "s");
        std::filesystem::resize_file(c_.write_file("BIG.DAT", ""), uintmax_t(c.size));
        machine::Machine& m = t.machine;
        EXPECT_EQ(find_all(m, "C:\\*.*"), c.seen ? Names({"BIG.DAT", "SMALL.TXT"}) : Names({"SMALL.TXT"})) << c.size;
        machine::FindData dta;
        EXPECT_EQ(machine::dos_find_first(m, "C:\\BIG.DAT", 0, dta), c.seen ? 1 : 0) << c.size;
        if (c.seen) {
            EXPECT_EQ(dta.size, 0x7FFFFFFFu);
        }
        int h = machine::dos_open(m, "C:\\BIG.DAT", machine::k_open_read);
        EXPECT_EQ(h >= 0, c.seen) << c.size;
        // A file DOS can see needs no more than this; what follows applies to the two sizes that
        // must stay out of sight.
        if (h >= 0) {
            machine::dos_close(m, h);
            continue;
        }
        EXPECT_EQ(machine::dos_last_error(m), machine::k_err_file_not_found) << c.size;
        int attrib = 0;
        EXPECT_EQ(machine::dos_get_attributes(m, "C:\\BIG.DAT", attrib), 0) << c.size;
        EXPECT_EQ(machine::dos_last_error(m), machine::k_err_file_not_found) << c.size;
        // Creating would normally empty an existing file. Here it must be refused, and the host
        // size checked at the end proves that neither this nor the delete or rename touched the
        // file.
        EXPECT_LT(machine::dos_create(m, "C:\\BIG.DAT", 0), 0) << c.size;
        EXPECT_EQ(machine::dos_delete_file(m, "C:\\BIG.DAT"), 0) << c.size;
        EXPECT_EQ(machine::dos_rename_file(m, "C:\\BIG.DAT", "C:\\OTHER.DAT"), 0) << c.size;
        EXPECT_EQ(std::filesystem::file_size(c_.at("BIG.DAT")), uintmax_t(c.size));
    }
}

}  // namespace

// A large folder's entries are looked up together, from the folder opened
// once: each answer must be what a look-up of that entry alone gives,
// whatever kind it is and wherever it falls among the others (missing
// names, links inside and to nowhere, folders, a FIFO, files of every size).
TEST(SearchMany, ALargeFolderGivesEachEntryWhatItsOwnLookUpGives) {
    TempFolder c;
    std::vector<std::string> names;
    for (int i = 0; i < 900; ++i) {
        std::string name = "f" + std::to_string(i);
        // The kinds repeat every nine names, so they are mixed all through the list. Each link in
        // case 2 points two names back, to a folder from case 0.
        switch (i % 9) {
        case 0: c.make_folder(name); break;
        case 1: break;  // asked for, not there
        case 2: ASSERT_EQ(symlink(("f" + std::to_string(i - 2)).c_str(), c.at(name).c_str()), 0); break;
        case 3: ASSERT_EQ(symlink("nowhere", c.at(name).c_str()), 0); break;
        case 4:
            // Only f4 becomes a FIFO; f13, f22 and the later ones fall through and are ordinary
            // files. File sizes vary from 0 to 96 bytes.
            if (i == 4) {
                ASSERT_EQ(mkfifo(c.at(name).c_str(), 0600), 0);
                break;
            }
            [[fallthrough]];
        default: c.write_file(name, std::string(size_t(i % 97), 'x'));
        }
        names.push_back(name);
    }
    std::shared_ptr<pc::DriveStorage> storage = pc::host_folder_storage(c.str());
    // These point into names, which must not grow or be destroyed while they are in use; it is
    // filled completely beforehand.
    std::vector<const std::string*> asked;
    for (const std::string& n : names) asked.push_back(&n);
    std::vector<pc::EntryInfo> infos;
    storage->infos_in(c.path(), asked, infos);
    // One answer is needed for each name asked, missing ones too, because the loop pairs answers
    // with names by index.
    ASSERT_EQ(infos.size(), names.size());
    std::set<pc::HostKind> kinds;
    for (size_t i = 0; i < names.size(); ++i) {
        pc::EntryInfo alone = storage->info(c.at(names[i]));
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(infos[i].kind, alone.kind);
        EXPECT_EQ(infos[i].size, alone.size);
        EXPECT_EQ(infos[i].mtime, alone.mtime);
        EXPECT_EQ(infos[i].link, alone.link);
        EXPECT_EQ(infos[i].writable, alone.writable);
        kinds.insert(alone.kind);
    }
    // Every kind was met, so each was compared.
    EXPECT_EQ(kinds, (std::set<pc::HostKind>{pc::HostKind::missing, pc::HostKind::file, pc::HostKind::folder,
                                             pc::HostKind::special}));
}
