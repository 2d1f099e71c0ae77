// A folder on the way to a path is read only where its listing could change
// the answer: a name that decides its DOS name alone is looked up by itself,
// and gives what a listing of its folder would have given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "pc/dos/state.h"
#include "support/forwarding_storage.h"
#include "support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using support::TempFolder;
using support::TestMachine;
using Names = std::vector<std::string>;

// Counts the folders read, by their host names; nothing is vouched for, so
// no kept listing hides a read.
class CountingStorage : public support::ForwardingStorage {
public:
    using ForwardingStorage::ForwardingStorage;
    mutable Names read;
    bool folder_stamp(const fs::path&, pc::FolderStamp&) const override { return false; }
    std::vector<std::string> names(const fs::path& folder) const override {
        read.push_back(folder.filename().string());
        return host_->names(folder);
    }
};

class DecidedNames : public ::testing::Test {
protected:
    void mount() {
        storage_ = std::make_shared<CountingStorage>(c_.str());
        pc::DriveConfig config;
        config.storage = storage_;
        m.dos().mount(2, config);
        machine::dos_select_drive(m, 2);
    }
    // The current directory after a change to path, as function 47h gives it.
    std::string directory_after(const std::string& path) {
        if (!machine::dos_change_directory(m, path.c_str())) return "<refused>";
        char dir[64] = {};
        machine::dos_current_directory(m, 0, dir);
        return dir;
    }
    Names find_all(const char* pattern) {
        Names names;
        machine::FindData dta;
        for (int ok = machine::dos_find_first(m, pattern, machine::k_attr_directory, dta); ok;
             ok = machine::dos_find_next(m, dta))
            names.push_back(dta.name);
        return names;
    }

    TempFolder c_;
    TestMachine t;
    machine::Machine& m = t.machine;
    std::shared_ptr<CountingStorage> storage_;
};

// Folders of short names spelled in 8.3, in lower case, among many other
// names: the folders that hold them are not read, whether the host's
// spelling is typed or the DOS name.
TEST_F(DecidedNames, FoldersThatDecideTheirNamesAreNotRead) {
    for (int i = 0; i < 50; ++i) c_.write_file("home/file" + std::to_string(i) + ".txt", "x");
    c_.write_file("home/user/Sounds/a.qv1", "a");
    c_.make_folder("home/user/other folder");
    mount();
    EXPECT_EQ(directory_after("C:\\home\\user"), "HOME\\USER");
    EXPECT_EQ(directory_after("C:\\HOME\\USER"), "HOME\\USER");
    EXPECT_EQ(directory_after("C:\\home\\user\\Sounds"), "HOME\\USER\\SOUNDS");
    EXPECT_EQ(find_all("C:\\HOME\\USER\\SOUNDS\\*.QV1"), (Names{"A.QV1"}));
    // Only the folder searched, and the one that holds a longer name.
    EXPECT_EQ(storage_->read, (Names{"user", "Sounds"}));
    // Typed in yet another case, the folders are read to find which entry it names.
    EXPECT_EQ(directory_after("C:\\Home\\uSER"), "HOME\\USER");
}

// Where another entry could take the name, the folder is read and the rules
// of a listing decide, as before; an upper-case host name needs no reading.
TEST_F(DecidedNames, AFolderIsReadWhereAnotherEntryCouldTakeTheName) {
    struct Case {
        Names made;         // folders under C:
        std::string typed;  // the path changed to
        std::string shown;  // the current directory then
        size_t reads;       // folders read
    } cases[] = {
        // An upper-case spelling wins the name: the lower-case one gets an alias.
        {{"music", "MUSIC"}, "C:\\music", pc::alias_for("music", 0), 1},
        {{"music", "MUSIC"}, "C:\\MUSIC", "MUSIC", 0},  // an upper-case host name is its own DOS name
        // Of two other spellings, the first in the order of claims has it.
        {{"music", "Music"}, "C:\\music", pc::alias_for("music", 0), 1},
        {{"music", "Music"}, "C:\\Music", "MUSIC", 1},
        // Too long for 8.3: an alias is made against the folder's other names.
        {{"my music"}, "C:\\my music", pc::alias_for("my music", 0), 1},
        // More letters than are looked for one spelling at a time.
        {{"music"}, "C:\\music", "MUSIC", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TempFolder folder;
        for (const std::string& f : c.made) folder.make_folder(f);
        TestMachine run;
        auto storage = std::make_shared<CountingStorage>(folder.str());
        pc::DriveConfig config;
        config.storage = storage;
        run.machine.dos().mount(2, config);
        machine::dos_select_drive(run.machine, 2);
        ASSERT_EQ(machine::dos_change_directory(run.machine, c.typed.c_str()), 1);
        char dir[64] = {};
        machine::dos_current_directory(run.machine, 0, dir);
        EXPECT_EQ(dir, c.shown);
        EXPECT_EQ(storage->read.size(), c.reads);
    }
}

// Two long names of one folder whose first aliases come out the same.
std::pair<std::string, std::string> names_of_one_alias() {
    std::unordered_map<std::string, std::string> by_alias;
    for (int i = 0;; ++i) {
        std::string name = "mmm " + std::to_string(i);
        auto [at, added] = by_alias.emplace(pc::alias_for(name, 0), name);
        if (!added) return {at->second, name};
    }
}

// A name that does not fit 8.3, or one in lower case, gets, without its
// folder's names all made, the name a listing of the folder gives it,
// whatever else could claim that name or one of its aliases first.
TEST_F(DecidedNames, AnAliasIsTheOneAListingGives) {
    auto [first, second] = names_of_one_alias();
    std::string alias = pc::alias_for("my music", 0);
    std::string lower_alias = alias;
    for (char& ch : lower_alias) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    struct Case {
        Names made;         // folders under C:
        std::string typed;  // the host name changed to
    } cases[] = {
        {{"my music"}, "my music"},
        // Its alias taken by a host name spelled so, in either case, or by both.
        {{"my music", alias}, "my music"},
        {{"my music", lower_alias}, "my music"},
        {{"my music", alias, lower_alias}, "my music"},
        // Other names of its frame, and many that are not.
        {{"my music", "my musicals", "mym", "MYM.TXT", "file one", "other"}, "my music"},
        {{"song one.qv1", "song two.qv1", "SONG.QV1", "song one.qv12"}, "song one.qv1"},
        {{".hidden stuff", ".hidden", "HID"}, ".hidden stuff"},
        // No name character before the extension: the frame has no prefix.
        {{"\xc3\xa9t\xc3\xa9.txt", "~abcd.txt", "t.txt"}, "\xc3\xa9t\xc3\xa9.txt"},
        // An 8.3 name of an alias's shape in another frame: the folder is listed.
        {{"ab~ long name", "ab~1234", "AB~1234"}, "ab~ long name"},
        // Two names of the same first alias: the later in the order of claims takes the next.
        {{first, second}, first},
        {{first, second}, second},
        // An 8.3 name in lower case, of more letters than are looked for one
        // spelling at a time: other spellings claim its name first.
        {{"sounds", "sounds.txt", "other"}, "sounds"},
        {{"sounds", "Sounds", "SOUNDS"}, "sounds"},
        {{"sounds", "Sounds", "SOUNDS"}, "Sounds"},
        {{"sounds", "SOUNDS.X", "Sound"}, "sounds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TempFolder folder;
        for (const std::string& f : c.made) folder.make_folder(f);
        std::string listed;
        for (const pc::FolderName& n : pc::list_folder_names(folder.path()))
            if (n.host == c.typed) listed = n.dos;
        ASSERT_FALSE(listed.empty());
        TestMachine run;
        pc::DriveConfig config;
        config.storage = pc::host_folder_storage(folder.str());
        run.machine.dos().mount(2, config);
        machine::dos_select_drive(run.machine, 2);
        EXPECT_EQ(machine::dos_change_directory(run.machine, ("C:\\" + c.typed).c_str()), 1);
        char dir[64] = {};
        machine::dos_current_directory(run.machine, 0, dir);
        EXPECT_EQ(dir, listed);
        // Found again by its alias, and the same in a listing of the folder.
        EXPECT_EQ(machine::dos_change_directory(run.machine, ("C:\\" + listed).c_str()), 1);
        Names shown;
        machine::FindData dta;
        for (int ok = machine::dos_find_first(run.machine, "C:\\*.*", machine::k_attr_directory | machine::k_attr_hidden, dta); ok;
             ok = machine::dos_find_next(run.machine, dta))
            shown.push_back(dta.name);
        EXPECT_NE(std::find(shown.begin(), shown.end(), listed), shown.end());
    }
}

// An alias decided without a listing stays with its folder when a newcomer
// would take it in a fresh listing.
TEST_F(DecidedNames, AnAliasDecidedAloneStaysWithItsFolder) {
    c_.write_file("my music/bell.qv1", "bell");
    mount();
    std::string alias = pc::alias_for("my music", 0);
    ASSERT_EQ(directory_after("C:\\my music"), alias);
    c_.write_file(alias + "/other.qv1", "other");  // an upper-case 8.3 name would win it in a fresh listing
    EXPECT_EQ(find_all(("C:\\" + alias + "\\*.QV1").c_str()), (Names{"BELL.QV1"}));
    EXPECT_EQ(find_all(("C:\\" + pc::alias_for(alias, 0) + "\\*.QV1").c_str()), (Names{"OTHER.QV1"}));
}

// A name decided without reading the folder is shown like a listing's: it
// stays with its folder when a newcomer would take it, and is found by it
// with no folder read.
TEST_F(DecidedNames, ANameDecidedAloneStaysWithItsFolder) {
    c_.write_file("tmp/snd/bell.qv1", "bell");
    mount();
    ASSERT_EQ(directory_after("C:\\tmp\\snd"), "TMP\\SND");
    c_.make_folder("TMP");  // would win TMP in a fresh listing
    c_.write_file("TMP/other.qv1", "other");
    EXPECT_EQ(directory_after("C:\\TMP\\SND"), "TMP\\SND");
    EXPECT_EQ(storage_->read, Names{}) << "no folder read";
    std::string alias = pc::alias_for("TMP", 0);
    EXPECT_EQ(find_all("C:\\T*.*"), (Names{"TMP", alias}));
    EXPECT_EQ(find_all(("C:\\" + alias + "\\*.QV1").c_str()), (Names{"OTHER.QV1"}));
    EXPECT_EQ(find_all("C:\\TMP\\SND\\*.QV1"), (Names{"BELL.QV1"}));
}

// A folder gone since its name was shown is not found by that name; one
// made again with the same spelling is found as a listing finds it.
TEST_F(DecidedNames, AFolderGoneSinceItsNameWasShown) {
    c_.make_folder("tmp/snd");
    mount();
    ASSERT_EQ(directory_after("C:\\tmp\\snd"), "TMP\\SND");
    ASSERT_EQ(directory_after("C:\\"), "");
    fs::remove_all(c_.at("tmp"));
    EXPECT_EQ(directory_after("C:\\TMP"), "<refused>");
    c_.make_folder("Tmp");
    EXPECT_EQ(directory_after("C:\\TMP"), "TMP");
}

}  // namespace
