// Look-ups keep the DOS names of the folders they read, and must still see
// every change: one made on the host behind DOS's back at the next look-up,
// one made by DOS itself at once.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>

#include "pc/dos/state.h"
#include "support/forwarding_storage.h"
#include "support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using support::TempFolder;
using support::TestMachine;
using Names = std::vector<std::string>;

Names find_all(machine::Machine& m, const char* pattern) {
    Names names;
    machine::FindData dta;
    for (int ok = machine::dos_find_first(m, pattern, machine::k_attr_directory, dta); ok; ok = machine::dos_find_next(m, dta))
        names.push_back(dta.name);
    return names;
}

bool opens(machine::Machine& m, const std::string& path) {
    int h = machine::dos_open(m, path.c_str(), machine::k_open_read);
    if (h < 0) return false;
    machine::dos_close(m, h);
    return true;
}

// A file's bytes through DOS, or "<none>" when it does not open.
std::string dos_bytes(machine::Machine& m, const std::string& path) {
    int h = machine::dos_open(m, path.c_str(), machine::k_open_read);
    if (h < 0) return "<none>";
    std::string bytes(64, '\0');
    long n = machine::dos_read(m, h, bytes.data(), long(bytes.size()));
    machine::dos_close(m, h);
    bytes.resize(n < 0 ? 0 : size_t(n));
    return bytes;
}

// Sets a host entry's times an hour back, as a folder nobody has touched
// lately has them, and waits until the change time this sets is a little
// old too: the folder's names may then be kept.
void age(const fs::path& p) {
    timespec back{std::time(nullptr) - 3600, 0};
    const timespec times[2] = {back, back};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0) << p;
    const timespec pause{0, 100'000'000};
    nanosleep(&pause, nullptr);
}

// A host folder whose storage vouches for every folder with one fixed stamp,
// so that only DOS's own forgetting can show a change, and which counts the
// times a folder is read.
class FixedStampStorage : public support::ForwardingStorage {
public:
    using ForwardingStorage::ForwardingStorage;
    bool vouches = true;
    mutable int reads = 0;

    bool folder_stamp(const fs::path& folder, pc::FolderStamp& out) const override {
        out = pc::FolderStamp{1, 2, 3, 4};
        return vouches && host_->info(folder).kind == pc::HostKind::folder;
    }
    std::vector<std::string> names(const fs::path& folder) const override {
        ++reads;
        return host_->names(folder);
    }
};

struct HostChange {
    const char* name;
    std::function<void(const TempFolder&)> change;
    Names search_after;   // C:\MY SOUNDS\*.*
    bool bell_opens;      // C:\MY SOUNDS\BELL.QV1
    const char* bell_bytes = "bell";  // what it reads when it opens
};

const HostChange k_host_changes[] = {
    {"a_file_added", [](const TempFolder& c) { c.write_file("My Sounds/new one.qv1", "n"); },
     {".", "..", "BELL.QV1", pc::alias_for("new one.qv1", 0)}, true},
    // A newcomer spelled as the name bell.qv1 is shown by: bell.qv1 keeps it.
    {"a_file_added_under_a_shown_name", [](const TempFolder& c) { c.write_file("My Sounds/BELL.QV1", "newcomer"); },
     {".", "..", "BELL.QV1", pc::alias_for("BELL.QV1", 0)}, true},
    {"a_file_removed", [](const TempFolder& c) { fs::remove(c.at("My Sounds/bell.qv1")); }, {".", ".."}, false},
    {"a_file_renamed", [](const TempFolder& c) { fs::rename(c.at("My Sounds/bell.qv1"), c.at("My Sounds/gong.qv1")); },
     {".", "..", "GONG.QV1"}, false},
    {"the_folder_replaced",
     [](const TempFolder& c) {
         fs::rename(c.at("My Sounds"), c.at("old"));
         c.write_file("My Sounds/other.qv1", "o");
     },
     {".", "..", "OTHER.QV1"}, false},
    // The same name, now a link out of the drive: it is refused at once.
    {"the_folder_made_a_link_out_of_the_drive",
     [](const TempFolder& c) {
         static const TempFolder outside;
         outside.write_file("bell.qv1", "outside");
         fs::rename(c.at("My Sounds"), c.at("old"));
         fs::create_directory_symlink(outside.path(), c.at("My Sounds"));
     },
     {}, false},
};

void PrintTo(const HostChange& c, std::ostream* out) { *out << c.name; }

class HostChanges : public ::testing::TestWithParam<HostChange> {};

// Two look-ups and two searches in a folder whose names are kept (its times
// are old), a host change between them: the second ones see the change.
TEST_P(HostChanges, AreSeenAtTheNextLookUp) {
    TestMachine t;
    TempFolder& c = t.mount_temp(2);
    c.write_file("My Sounds/bell.qv1", "bell");
    age(c.at("My Sounds"));
    age(c.path());
    machine::Machine& m = t.machine;
    std::string folder = "C:\\" + pc::alias_for("My Sounds", 0);
    ASSERT_EQ(find_all(m, (folder + "\\*.*").c_str()), (Names{".", "..", "BELL.QV1"}));
    ASSERT_TRUE(opens(m, folder + "\\BELL.QV1"));

    GetParam().change(c);
    EXPECT_EQ(opens(m, folder + "\\BELL.QV1"), GetParam().bell_opens);
    if (GetParam().bell_opens) {
        EXPECT_EQ(dos_bytes(m, folder + "\\BELL.QV1"), GetParam().bell_bytes);
    }
    EXPECT_EQ(find_all(m, (folder + "\\*.*").c_str()), GetParam().search_after);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostChanges, ::testing::ValuesIn(k_host_changes),
                         [](const ::testing::TestParamInfo<HostChange>& p) { return std::string(p.param.name); });

// A file arrives behind the program in a folder it has listed, spelled so
// that it would take the name an older file is shown by: the older file
// keeps its name and the newcomer gets an alias, in either order.
struct Arrival {
    std::string first, second;              // host names, each file holding its name
    std::string first_shown, second_shown;  // after the second arrived
};

TEST(KeptNames, ANameOnceShownStaysWithItsFile) {
    const std::string long_name = "a long name.qv1", its_alias = pc::alias_for(long_name, 0);
    const Arrival arrivals[] = {
        {"Song.qv1", "SONG.QV1", "SONG.QV1", pc::alias_for("SONG.QV1", 0)},
        {"SONG.QV1", "Song.qv1", "SONG.QV1", pc::alias_for("Song.qv1", 0)},
        // Two lower-case spellings: the first shown keeps it, not the first in order.
        {"song.QV1", "Song.qv1", "SONG.QV1", pc::alias_for("Song.qv1", 0)},
        {"Song.qv1", "song.QV1", "SONG.QV1", pc::alias_for("song.QV1", 0)},
        // A newcomer named as another's alias.
        {long_name, its_alias, its_alias, pc::alias_for(its_alias, 0)},
        {its_alias, long_name, its_alias, pc::alias_for(long_name, 1)},
    };
    for (bool kept : {false, true})
        for (const Arrival& a : arrivals) {
            SCOPED_TRACE(a.first + " then " + a.second + (kept ? ", the folder's names kept" : ""));
            TestMachine t;
            TempFolder& c = t.mount_temp(2);
            c.write_file("sounds/" + a.first, a.first);
            if (kept) age(c.at("sounds"));
            machine::Machine& m = t.machine;
            ASSERT_EQ(find_all(m, "C:\\SOUNDS\\*.QV1"), (Names{a.first_shown}));
            ASSERT_EQ(dos_bytes(m, "C:\\SOUNDS\\" + a.first_shown), a.first);

            c.write_file("sounds/" + a.second, a.second);
            if (kept) age(c.at("sounds"));
            Names both{a.first_shown, a.second_shown};
            std::sort(both.begin(), both.end());
            EXPECT_EQ(find_all(m, "C:\\SOUNDS\\*.QV1"), both);
            EXPECT_EQ(dos_bytes(m, "C:\\SOUNDS\\" + a.first_shown), a.first);
            EXPECT_EQ(dos_bytes(m, "C:\\SOUNDS\\" + a.second_shown), a.second);
            EXPECT_EQ(find_all(m, "C:\\SOUNDS\\*.QV1"), both) << "a second search, after the look-ups";
        }
}

// When the older file goes, its name is not made again over the newcomer,
// whose host spelling it is: the newcomer keeps its alias and its bytes.
TEST(KeptNames, AFreedNameIsNotMadeOverTheNewcomerThatHoldsItsSpelling) {
    TestMachine t;
    TempFolder& c = t.mount_temp(2);
    c.write_file("Song.qv1", "old");
    machine::Machine& m = t.machine;
    ASSERT_EQ(find_all(m, "C:\\S*.*"), (Names{"SONG.QV1"}));
    c.write_file("SONG.QV1", "newcomer");
    std::string alias = pc::alias_for("SONG.QV1", 0);
    ASSERT_EQ(find_all(m, "C:\\S*.*"), (Names{"SONG.QV1", alias}));
    ASSERT_EQ(machine::dos_delete_file(m, "C:\\SONG.QV1"), 1);
    EXPECT_EQ(c.read_file("SONG.QV1"), "newcomer");
    EXPECT_EQ(machine::dos_create(m, "C:\\SONG.QV1", 0), -1);
    EXPECT_EQ(machine::dos_last_error(m), machine::k_err_access_denied);
    EXPECT_EQ(dos_bytes(m, "C:\\" + alias), "newcomer");
    EXPECT_EQ(find_all(m, "C:\\S*.*"), (Names{alias}));
}

TEST(KeptNames, AHostFolderIsVouchedForOnlyWhileItsTimesAreOldAndTheSame) {
    TempFolder f;
    f.write_file("a.txt", "a");
    auto storage = pc::host_folder_storage(f.str());
    pc::FolderStamp fresh, old, again, changed;
    // Just changed: a second change within the clock's tick might not show.
    EXPECT_FALSE(storage->folder_stamp(f.path(), fresh));
    age(f.path());
    ASSERT_TRUE(storage->folder_stamp(f.path(), old));
    ASSERT_TRUE(storage->folder_stamp(f.path(), again));
    EXPECT_EQ(old, again);
    f.write_file("b.txt", "b");
    EXPECT_FALSE(storage->folder_stamp(f.path(), changed));
    age(f.path());
    ASSERT_TRUE(storage->folder_stamp(f.path(), changed));
    EXPECT_NE(changed, old);  // the times are set back, but the change time moved
    EXPECT_FALSE(storage->folder_stamp(f.at("a.txt"), changed));
    EXPECT_FALSE(storage->folder_stamp(f.at("missing"), changed));
}

class DosChanges : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.write_file("Long Name/bell.qv1", "bell");
        folder_.write_file("readme.txt", "r");
        storage_ = std::make_shared<FixedStampStorage>(folder_.str());
        pc::DriveConfig config;
        config.storage = storage_;
        m.dos().mount(2, config);
        machine::dos_select_drive(m, 2);
    }
    TempFolder folder_;
    TestMachine t;
    machine::Machine& m = t.machine;
    std::shared_ptr<FixedStampStorage> storage_;
    std::string sub = "C:\\" + pc::alias_for("Long Name", 0);
};

TEST_F(DosChanges, KeptNamesSpareReadingTheFolderAgain) {
    Names first = find_all(m, "C:\\*.*");
    int reads = storage_->reads;
    EXPECT_EQ(find_all(m, "C:\\*.*"), first);
    EXPECT_TRUE(opens(m, sub + "\\BELL.QV1"));
    EXPECT_TRUE(opens(m, "C:\\long name\\bell.qv1"));
    EXPECT_EQ(storage_->reads, reads + 1);  // only the subfolder, once

    storage_->vouches = false;  // a folder nobody vouches for is read every time
    find_all(m, "C:\\*.*");
    find_all(m, "C:\\*.*");
    EXPECT_EQ(storage_->reads, reads + 3);
}

TEST_F(DosChanges, AreSeenAtOnceThoughTheFolderLooksUnchanged) {
    find_all(m, "C:\\*.*");
    find_all(m, (sub + "\\*.*").c_str());
    EXPECT_EQ(machine::dos_close(m, machine::dos_create(m, "C:\\newfile.txt", 0)), 1);
    EXPECT_EQ(find_all(m, "C:\\NEWFILE.*"), (Names{"NEWFILE.TXT"}));

    EXPECT_EQ(machine::dos_make_directory(m, "C:\\MADE"), 1);
    EXPECT_EQ(machine::dos_rename_file(m, "C:\\readme.txt", (sub + "\\READ.ME").c_str()), 1);
    EXPECT_EQ(find_all(m, (sub + "\\*.*").c_str()), (Names{".", "..", "BELL.QV1", "READ.ME"}));
    EXPECT_EQ(machine::dos_delete_file(m, (sub + "\\BELL.QV1").c_str()), 1);
    EXPECT_EQ(find_all(m, (sub + "\\*.*").c_str()), (Names{".", "..", "READ.ME"}));
    EXPECT_EQ(find_all(m, "C:\\*.*"), (Names{pc::alias_for("Long Name", 0), "MADE", "NEWFILE.TXT"}));
    EXPECT_FALSE(opens(m, "C:\\README.TXT"));
}

// A name removed is gone at once; the other spelling keeps the alias it was
// shown by, as a DOS directory renames nothing when a file goes, and the
// name removed is made again as a new file.
TEST_F(DosChanges, ARemovedNameIsGoneAtOnce) {
    folder_.write_file("SONG.QV1", "upper");
    folder_.write_file("song.qv1", "lower");
    std::string alias = pc::alias_for("song.qv1", 0);
    ASSERT_EQ(find_all(m, "C:\\S*.*"), (Names{"SONG.QV1", alias}));
    EXPECT_EQ(machine::dos_delete_file(m, "C:\\SONG.QV1"), 1);
    EXPECT_EQ(find_all(m, "C:\\S*.*"), (Names{alias}));
    EXPECT_EQ(dos_bytes(m, "C:\\" + alias), "lower");
    EXPECT_FALSE(opens(m, "C:\\SONG.QV1"));
    int h = machine::dos_create(m, "C:\\SONG.QV1", 0);
    ASSERT_GE(h, 0);
    machine::dos_close(m, h);
    EXPECT_EQ(find_all(m, "C:\\S*.*"), (Names{"SONG.QV1", alias}));
    EXPECT_EQ(dos_bytes(m, "C:\\" + alias), "lower");
}

// A memory drive counts its changes: one made from outside DOS is seen too.
TEST(KeptNames, AMemoryDriveChangedBehindDosBackIsSeen) {
    TestMachine t;
    auto drive = t.mount_memory(2);
    drive->put_file("Long Name/bell.qv1", "bell");
    machine::Machine& m = t.machine;
    std::string sub = "C:\\" + pc::alias_for("Long Name", 0);
    ASSERT_EQ(find_all(m, (sub + "\\*.*").c_str()), (Names{".", "..", "BELL.QV1"}));
    drive->put_file("Long Name/gong.qv1", "gong");
    EXPECT_EQ(find_all(m, (sub + "\\*.*").c_str()), (Names{".", "..", "BELL.QV1", "GONG.QV1"}));
    EXPECT_TRUE(opens(m, sub + "\\GONG.QV1"));
    drive->clear();
    drive->put_file("other/a.txt", "a");
    machine::FindData dta;
    EXPECT_EQ(machine::dos_find_first(m, (sub + "\\*.*").c_str(), 0, dta), 0);
    EXPECT_EQ(find_all(m, "C:\\*.*"), (Names{"OTHER"}));
}

}  // namespace

namespace {

// The shown names of a large folder: every pair is found both ways after
// the tables have grown many times over, and names never shown are not.
TEST(KeptNames, ShownNamesAreFoundBothWaysWhateverTheirNumber) {
    for (size_t count : {size_t(1), size_t(9), size_t(2000)}) {
        pc::ShownNames shown;
        EXPECT_TRUE(shown.empty());
        auto host = [](size_t i) { return "long host name " + std::to_string(i); };
        auto dos = [](size_t i) { return "LONGHO~" + std::to_string(i); };
        for (size_t i = 0; i < count; ++i) shown.add(host(i), dos(i));
        EXPECT_FALSE(shown.empty());
        for (size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(host(i));
            const std::string* d = shown.dos_of(host(i));
            const std::string* h = shown.host_of(dos(i));
            ASSERT_NE(d, nullptr);
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(*d, dos(i));
            EXPECT_EQ(*h, host(i));
            EXPECT_TRUE(shown.holds(host(i)));
            EXPECT_TRUE(shown.holds(dos(i)));
            // A name is looked up as what it is, not as the other kind.
            EXPECT_EQ(shown.dos_of(dos(i)), nullptr);
            EXPECT_EQ(shown.host_of(host(i)), nullptr);
        }
        EXPECT_EQ(shown.dos_of(host(count)), nullptr);
        EXPECT_FALSE(shown.holds(dos(count)));
        EXPECT_FALSE(shown.holds("LONGHO~"));
    }
}

}  // namespace
