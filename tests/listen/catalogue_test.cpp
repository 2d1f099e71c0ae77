/*
 * Follows the linked list of sound files through sorting, pruning, freeing and whole directory
 * scans. The sort, prune and free tests link a list by hand, while the scan tests write real files
 * to a temporary folder mounted as drive C:. Results are read in three places: the returned head,
 * the state in b.l, and the text on the emulated screen. A scan leaves window_top null for its
 * caller to set, whereas pruning a list that is already shown has to move window_top itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "listen_machine.h"
#include "support/temp_folder.h"

namespace {

using namespace listen;

using listen_test::ListenMachine;
using Names = std::vector<std::string>;

const std::string k_blank_row_text(39, ' ');

// Names are compared up to the dot, and entries that compare equal keep the order in which the
// search found them. That is why several pairs appear twice with the search order reversed.
TEST(Catalogue, SortTable) {
    struct Case {
        Names found;   // in the search's order
        Names sorted;
    } cases[] = {
        // The extension never decides.
        {{"SONG.QV2", "SONG.QV1"}, {"SONG.QV2", "SONG.QV1"}},
        // A name that begins another comes first, in either search order.
        {{"SONGS.QV1", "SONG.QV1"}, {"SONG.QV1", "SONGS.QV1"}},
        {{"SONG.QV1", "SONGS.QV1"}, {"SONG.QV1", "SONGS.QV1"}},
        // A next byte below '.' decides nothing.
        {{"A-B.QV1", "A.QV1"}, {"A-B.QV1", "A.QV1"}},
        {{"A.QV1", "A-B.QV1"}, {"A.QV1", "A-B.QV1"}},
        // Bytes of 128 and above count as negative.
        {{"A.QV1", "\xC8.QV1"}, {"\xC8.QV1", "A.QV1"}},
        {{"ZZ.QV1", "\x80Z.QV1", "B.QV1"}, {"\x80Z.QV1", "B.QV1", "ZZ.QV1"}},
        {{"A.QV1", "A\xC8.QV1"}, {"A.QV1", "A\xC8.QV1"}},
        {{"A\xC8.QV1", "A.QV1"}, {"A\xC8.QV1", "A.QV1"}},
        {{"ONLY.QV1"}, {"ONLY.QV1"}},
        {{"D.QV1", "C.QV1", "B.QV1", "A.QV1", "E.QV1"}, {"A.QV1", "B.QV1", "C.QV1", "D.QV1", "E.QV1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.found[0]);
        ListenMachine b;
        SoundEntry* head = b.catalogue(c.found);
        // The head returned is the same record as before, even where another name has moved into
        // it.
        EXPECT_EQ(sort_catalogue(head), head);
        EXPECT_EQ(ListenMachine::names_of(head), c.sorted);
        EXPECT_EQ(head->prev, nullptr);
    }
    EXPECT_EQ(sort_catalogue(nullptr), nullptr);
}

// Sorting swaps what the records hold and leaves the links alone. A pointer kept across a sort
// stays valid but may name another file: head goes from B.QV1 to A.QV1, and B's size, rate and
// flags move to the second record.
TEST(Catalogue, SortMovesContentsNotRecords) {
    ListenMachine b;
    SoundEntry* head = b.catalogue({"B.QV1", "A.QV1"}, {200, 100});
    SoundEntry* second = head->next;
    head->rate = 22050;
    head->type_flags = 8;
    second->playing = 1;
    sort_catalogue(head);
    EXPECT_EQ(head->next, second);
    EXPECT_EQ(second->prev, head);
    EXPECT_STREQ(head->name, "A.QV1");
    EXPECT_EQ(head->size, 100);
    EXPECT_EQ(head->rate, 0);
    EXPECT_STREQ(second->name, "B.QV1");
    EXPECT_EQ(second->size, 200);
    EXPECT_EQ(second->rate, 22050);
    EXPECT_EQ(second->type_flags, 8);
    EXPECT_EQ(second->playing, 1);  // the flag stays with the record
    EXPECT_EQ(head->playing, 0);
}

// An entry of size 0 is taken out. When it is the head, list_head, window_top and the new head's
// prev must all follow, or they would point at a freed record. The totals line is redrawn from
// what is left: 5 + 7 = 12 bytes in 2 files.
TEST(Prune, FirstEntryEmptyMovesTheHeadAndTheWindow) {
    ListenMachine b;
    SoundEntry* head = b.catalogue({"A.QV1", "B.QV1", "C.QV1"}, {0, 5, 7});
    SoundEntry* second = head->next;
    b.l.window_top = head;
    EXPECT_EQ(prune_empty_entries(b.l, head), second);
    EXPECT_EQ(b.l.list_head, second);
    EXPECT_EQ(b.l.window_top, second);
    EXPECT_EQ(second->prev, nullptr);
    EXPECT_EQ(b.l.file_count, 2);
    EXPECT_EQ(b.l.total_bytes, 12);
    EXPECT_EQ(b.text(19, 16, 39), "   2 sound files,        12 total bytes");
    EXPECT_TRUE(b.attrs(19, 16, 39, 0x0B));
}

// Emptying the list by pruning is not an error: the totals drop to zero and no message is drawn in
// the list area. The heap count of 0 shows that both entries were freed.
TEST(Prune, AllEmptyLeavesNothingAndShowsZeroTotals) {
    ListenMachine b;
    SoundEntry* head = b.catalogue({"A.QV1", "B.QV1"}, {0, 0});
    b.l.window_top = head;
    EXPECT_EQ(prune_empty_entries(b.l, head), nullptr);
    EXPECT_EQ(b.l.list_head, nullptr);
    EXPECT_EQ(b.l.window_top, nullptr);
    EXPECT_EQ(b.l.file_count, 0);
    EXPECT_EQ(b.text(19, 16, 39), "   0 sound files,         0 total bytes");
    EXPECT_EQ(b.text(12, 24, 22), std::string(22, ' '));  // no code 2
    EXPECT_EQ(b.l.error_shown, 0);
    EXPECT_EQ(b.machine.heap().used_bytes(), 0u);
}

TEST(Prune, RemovedWindowTopLoadedAndPlayingEntriesAreLetGo) {
    ListenMachine b;
    SoundEntry* head = b.catalogue({"A.QV1", "B.QV1", "C.QV1", "D.QV1"}, {1, 0, 0, 4});
    SoundEntry* b_entry = head->next;
    SoundEntry* c_entry = b_entry->next;
    SoundEntry* d_entry = c_entry->next;
    // The window starts on B, which is removed, and C after it is empty too, so the top has to
    // move on two places to D.
    b.l.window_top = b_entry;
    b.l.loaded_entry = b_entry;
    b.l.playing_entry = c_entry;
    c_entry->playing = 1;
    EXPECT_EQ(prune_empty_entries(b.l, head), head);
    EXPECT_EQ(b.l.window_top, d_entry);
    EXPECT_EQ(b.l.loaded_entry, nullptr);
    EXPECT_EQ(b.l.playing_entry, nullptr);
    EXPECT_EQ(head->next, d_entry);
    EXPECT_EQ(d_entry->prev, head);
    EXPECT_EQ(b.l.file_count, 2);
    // The driver stops playing from memory that the next load gives back.
    ASSERT_FALSE(b.driver.calls.empty());
    // Clearing playing_entry is not enough by itself; the last call the driver gets must be the
    // one that stops the voice.
    EXPECT_EQ(b.driver.calls.back().ah, driver::k_fn_stop_voice);
}

// Ten rows are shown at a time. When nothing is left from the window's top onwards, the window
// moves back so that its last row shows the last entry.
TEST(Prune, WindowLosingEveryEntryBelowItEndsWithTheLastEntry) {
    ListenMachine b;
    std::vector<int32_t> sizes(15, 10);
    for (int i = 12; i < 15; ++i) sizes[size_t(i)] = 0;
    SoundEntry* head = b.numbered(15);
    for (int i = 0; i < 15; ++i) {
        SoundEntry* e = ListenMachine::nth(head, i);
        ASSERT_NE(e, nullptr);
        e->size = sizes[size_t(i)];
    }
    // Entries 12 to 14 are the empty ones, so the top itself goes and 12 entries remain. The new
    // top is 12 - 10 = 2.
    b.l.window_top = ListenMachine::nth(head, 12);
    prune_empty_entries(b.l, head);
    EXPECT_EQ(ListenMachine::index_of(head, b.l.window_top), 2);  // rows show entries 2 to 11
    b.l.selected_row = 9;
    draw_window(b.l, b.l.window_top);
    // The list starts at screen row 8, so row 17 is the tenth row, and it shows entry 2 + 9 = 11.
    EXPECT_EQ(b.text(17, 17, 7), "S11.QV1");
    EXPECT_EQ(b.machine.screen().char_at(18, 15), 200);  // bottom edge closed

    // With fewer than ten left, the window starts at the first.
    ListenMachine small;
    // One entry remains, and counting back ten from the end would pass the start, so the top stops
    // at the head.
    SoundEntry* h2 = small.catalogue({"A.QV1", "B.QV1", "C.QV1"}, {3, 0, 0});
    small.l.window_top = h2->next;
    prune_empty_entries(small.l, h2);
    EXPECT_EQ(small.l.window_top, h2);
}

// Freeing clears the list, the totals and the pointers into it, but keeps selected_row.
TEST(Catalogue, FreeResetsTheStateAndBlanksTheRows) {
    ListenMachine b;
    SoundEntry* head = b.numbered(4);
    b.l.window_top = head;
    b.l.loaded_entry = head;
    b.l.selected_row = 3;
    // Drawn first so that there are names on the screen for the freeing to blank.
    draw_window(b.l, head);
    free_catalogue(b.l, head);
    EXPECT_EQ(b.l.list_head, nullptr);
    EXPECT_EQ(b.l.window_top, nullptr);
    EXPECT_EQ(b.l.loaded_entry, nullptr);
    EXPECT_EQ(b.l.file_count, 0);
    EXPECT_EQ(b.l.total_bytes, 0);
    EXPECT_EQ(b.l.selected_row, 3);
    EXPECT_EQ(b.machine.heap().used_bytes(), 0u);
    for (int r = 0; r < 10; ++r) EXPECT_EQ(b.text(8 + r, 16, 39), k_blank_row_text);
}

// Scans over a drive C: on a temporary folder.
struct ScanMachine : ListenMachine {
    support::TempFolder folder;
    std::string dir = "C:\\";

    // The mount is made in the constructor's body because folder, a member, exists only once the
    // base class and the members have been built.
    ScanMachine() { mount('C', folder.str(), true); }
    void file(const std::string& name, const std::string& bytes) { folder.write_file(name, bytes); }
    std::string status_line() const { return text(21, 14, 51); }
};

// The search takes C.QV along with the longer extensions, and leaves out the text file, the name
// with a leading dot and the folder. The sizes come from the directory: 100 + 25 + 7 = 132.
TEST(Scan, ListViewTakesEveryMatchWithItsSizeAndReadsNoHeader) {
    ScanMachine b;
    b.file("B.QV1", "not a sound header at all");
    b.file("A.QV2", ListenMachine::sound_file(1, 8, 22050, 100));
    b.file("C.QV", std::string(7, 'x'));
    b.file("E.TXT", "x");
    b.file(".HIDDEN.QV1", "x");
    b.folder.make_folder("F.QV1");
    SoundEntry* head = scan_directory(b.l, b.dir.c_str());
    EXPECT_EQ(ListenMachine::names_of(head), (Names{"A.QV2", "B.QV1", "C.QV"}));
    EXPECT_EQ(b.l.list_head, head);
    EXPECT_EQ(head->size, 100);
    // The file's header says 22050, so a rate of 0 shows that the header was not read.
    EXPECT_EQ(head->rate, 0);
    EXPECT_EQ(head->playing, 0);
    EXPECT_EQ(b.l.file_count, 3);
    EXPECT_EQ(b.l.total_bytes, 100 + 25 + 7);
    EXPECT_EQ(b.text(19, 16, 39), "   3 sound files,       132 total bytes");
    EXPECT_EQ(b.text(4, 16, 14), "DIRECTORY: C:\\");
    // "DIRECTORY: " is 11 characters long from column 16, so column 27 is the first character of
    // the path.
    EXPECT_EQ(b.attr(4, 27), 0x03);
    EXPECT_STREQ(b.l.current_dir, "C:\\");
    EXPECT_EQ(b.l.window_top, nullptr);  // the caller sets it
    EXPECT_EQ(b.l.error_shown, 0);
}

TEST(Scan, NoMatchShowsTheNoFilesLinesAndLeavesTheTotalsLine) {
    ScanMachine b;
    b.file("README.TXT", "x");
    // Stands in for the totals of an earlier scan; a scan without a match must leave this line as
    // it is.
    put_text(b.l, 16, 19, k_light_cyan, k_black, "  12 sound files,      1000 total bytes");
    b.l.selected_row = 6;
    EXPECT_EQ(scan_directory(b.l, b.dir.c_str()), nullptr);
    EXPECT_EQ(b.l.error_shown, 2);
    EXPECT_EQ(b.l.list_head, nullptr);
    EXPECT_EQ(b.text(12, 24, 22), "   No Quavox files    ");
    EXPECT_EQ(b.text(13, 24, 22), "in specified directory");
    EXPECT_EQ(b.text(19, 16, 39), "  12 sound files,      1000 total bytes");
    EXPECT_EQ(b.l.selected_row, 6);
}

// The files do match the search, so code 2 is not raised. They go in the pruning afterwards, which
// also rewrites the totals line, unlike a search that finds nothing.
TEST(Scan, EmptyFilesOnlyGiveAnEmptyListWithZeroTotalsAndNoMessage) {
    ScanMachine b;
    b.file("A.QV1", "");
    b.file("B.QV1", "");
    EXPECT_EQ(scan_directory(b.l, b.dir.c_str()), nullptr);
    EXPECT_EQ(b.l.list_head, nullptr);
    EXPECT_EQ(b.l.error_shown, 0);
    EXPECT_EQ(b.text(19, 16, 39), "   0 sound files,         0 total bytes");
    EXPECT_EQ(b.text(12, 24, 22), std::string(22, ' '));
    EXPECT_EQ(b.machine.heap().used_bytes(), 0u);
}

// Running out of memory ends the listing but keeps what was made: two entries of 20 bytes give 40.
// With no entry at all the scan still reports code 4, not the code 2 of an empty search.
TEST(Scan, AllocationFailureListsTheEntriesMadeSoFar) {
    struct Case {
        long allocations;
        Names listed;
        std::string totals;
    } cases[] = {
        {2, {"A.QV1", "B.QV1"}, "   2 sound files,        40 total bytes"},
        {0, {}, "   0 sound files,         0 total bytes"},
    };
    for (const Case& c : cases) {
        ScanMachine b;
        for (const char* name : {"A.QV1", "B.QV1", "C.QV1", "D.QV1"}) b.file(name, std::string(20, 'x'));
        b.machine.heap().fail_after(c.allocations);
        SoundEntry* head = scan_directory(b.l, b.dir.c_str());
        EXPECT_EQ(ListenMachine::names_of(head), c.listed);
        EXPECT_EQ(b.l.error_shown, 4);
        EXPECT_EQ(b.status_line(), "       ERROR - Not enough memory                   ");
        EXPECT_EQ(b.text(19, 16, 39), c.totals);
    }
}

// Two kinds of failure part here. B.QV1 opens but is not a sound, so it is dropped without a word
// and the scan goes on. C.QV1 cannot be opened, which raises code 3 and ends the list, so the good
// D.QV1 is missing from it as well.
TEST(Scan, InformationViewReadsHeadersLeavesOutNonSoundsAndStopsAtAnUnreadableFile) {
    ScanMachine b;
    b.file("A.QV1", ListenMachine::sound_file(1, 8, 22050, 120));
    b.file("B.QV1", ListenMachine::sound_file(2, 0, 8000, 50));  // not a sound
    b.file("C.QV1", ListenMachine::sound_file(1, 0, 8000, 60));
    b.file("D.QV1", ListenMachine::sound_file(1, 0, 8000, 70));
    b.l.info_view = 1;
    // C.QV1 goes away once the search has listed it, while the wait message shows.
    b.frontend.on_screen_event = [&](const pc::Screen& screen) {
        // The callback may run again while the message stands; removing a file that is already
        // gone does no harm, since remove then just returns false.
        if (screen.text_at(21, 14, 11) == "Please wait") std::filesystem::remove(b.folder.at("C.QV1"));
    };
    SoundEntry* head = scan_directory(b.l, b.dir.c_str());
    EXPECT_EQ(ListenMachine::names_of(head), Names{"A.QV1"});
    EXPECT_EQ(head->rate, 22050);
    EXPECT_EQ(head->type_flags, 8);
    EXPECT_EQ(b.l.file_count, 1);
    EXPECT_EQ(b.l.total_bytes, 120);
    EXPECT_EQ(b.l.error_shown, 3);
    // This message is 49 columns wide, 14 to 62, while the status line runs to column 64.
    EXPECT_EQ(b.text(21, 14, 49), "ERROR - Could not open sound file        C.QV1   ");
    EXPECT_TRUE(b.attrs(21, 14, 49, 0x0C));
    EXPECT_EQ(b.text(21, 63, 2), "  ");  // what the wait message left there
}

TEST(Scan, InformationViewRemovesTheWaitMessageAtItsEnd) {
    ScanMachine b;
    b.file("A.QV1", ListenMachine::sound_file(1, 8, 22050, 120));
    b.file("B.QV1", ListenMachine::sound_file(1, 0, 11025, 30));
    b.file("C.QV1", std::string("\x01\x08\x40", 3));  // short: the bytes it lacks read as 0
    b.l.info_view = 1;
    // Set from the screen callback, because the message is gone again by the time the scan
    // returns.
    bool wait_shown = false;
    b.frontend.on_screen_event = [&](const pc::Screen& screen) {
        if (screen.text_at(21, 14, 11) == "Please wait") wait_shown = true;
    };
    SoundEntry* head = scan_directory(b.l, b.dir.c_str());
    EXPECT_TRUE(wait_shown);
    EXPECT_EQ(ListenMachine::names_of(head), (Names{"A.QV1", "B.QV1", "C.QV1"}));
    EXPECT_EQ(head->next->rate, 11025);
    EXPECT_EQ(head->next->type_flags, 0);
    // The file ends after the low byte of the rate, 0x40; the high byte counts as 0, which gives
    // 64.
    EXPECT_EQ(head->next->next->rate, 0x0040);
    EXPECT_EQ(head->next->next->type_flags, 8);
    EXPECT_EQ(b.l.error_shown, 0);
    EXPECT_EQ(b.status_line(), std::string(51, ' '));
}

// The search's failure is all the scan says; the critical error stays for
// the next operation that reports one.
TEST(Scan, ADriveWithoutADiskListsNothingAndLeavesTheCriticalErrorPending) {
    ScanMachine b;
    b.mount('E', b.folder.at("no-disk").string());
    // Interrupt 0x24 is the DOS critical error handler. It must be in place before the scan, as it
    // is what stores the code that the test later finds in critical_error.
    machine::FarPtr handler = b.machine.interrupts().add_handler([&b](machine::Regs& r) { on_critical_error(b.l, r); });
    b.machine.interrupts().set_vector(0x24, handler);
    EXPECT_EQ(scan_directory(b.l, "E:\\"), nullptr);
    EXPECT_EQ(b.l.error_shown, 2);
    EXPECT_EQ(b.l.critical_error, 10);
    EXPECT_EQ(b.text(12, 24, 22), "   No Quavox files    ");
    EXPECT_EQ(b.status_line(), std::string(51, ' '));
}

// The file does not exist, so opening it fails. With a code already pending, that code is shown in
// place of the usual code 3 with the file's name, and reporting it clears it so that it does not
// appear twice.
TEST(HeaderPeek, APendingCriticalErrorIsReportedInsteadOfTheName) {
    ScanMachine b;
    SoundEntry* e = b.catalogue({"GONE.QV1"});
    b.l.critical_error = 11;
    EXPECT_EQ(read_header_info(b.l, "C:\\GONE.QV1", e), 0);
    EXPECT_EQ(b.l.error_shown, 11);
    EXPECT_EQ(b.l.critical_error, 0);
    EXPECT_EQ(b.status_line(), "      ERROR - Could not read disk                  ");
}

// Both headers fail to open, yet the message must name A.QV1: the scan stops at the first failure,
// so B.QV1 cannot overwrite it.
TEST(Scan, FirstUnreadableHeaderKeepsItsErrorInView) {
    ScanMachine b;
    b.file("A.QV1", ListenMachine::sound_file(1, 0, 8000, 60));
    b.file("B.QV1", ListenMachine::sound_file(1, 0, 8000, 60));
    b.file("OTHER.DAT", "x");
    // Every file handle taken: no header can be opened.
    std::vector<int> handles;
    // Opens the same file until DOS returns a negative result. OTHER.DAT does not match the
    // search, so it stays out of the list.
    for (int h; (h = machine::dos_open(b.machine, "C:\\OTHER.DAT", machine::k_open_read)) >= 0;) handles.push_back(h);
    ASSERT_FALSE(handles.empty());
    b.l.info_view = 1;
    EXPECT_EQ(scan_directory(b.l, b.dir.c_str()), nullptr);
    EXPECT_EQ(b.l.error_shown, 3);
    EXPECT_EQ(b.text(21, 14, 49), "ERROR - Could not open sound file        A.QV1   ");
    EXPECT_EQ(b.text(19, 16, 39), "   0 sound files,         0 total bytes");
    for (int h : handles) machine::dos_close(b.machine, h);
}

// The old list is still loaded and playing when the new scan starts. The voice has to be stopped
// and each pointer into the old list dropped, since its records are given up; selected_row alone
// is kept.
TEST(Scan, RescanStopsPlaybackAndForgetsTheOldCatalogue) {
    ScanMachine b;
    b.file("A.QV1", std::string(30, 'x'));
    SoundEntry* old = b.numbered(3);
    b.l.window_top = old;
    b.l.loaded_entry = old->next;
    b.l.playing_entry = old->next;
    old->next->playing = 1;
    b.l.selected_row = 7;
    SoundEntry* head = scan_directory(b.l, b.dir.c_str());
    EXPECT_EQ(ListenMachine::names_of(head), Names{"A.QV1"});
    EXPECT_EQ(b.l.window_top, nullptr);
    EXPECT_EQ(b.l.loaded_entry, nullptr);
    EXPECT_EQ(b.l.playing_entry, nullptr);
    EXPECT_EQ(b.l.selected_row, 7);
    EXPECT_EQ(b.l.file_count, 1);
    ASSERT_FALSE(b.driver.calls.empty());
    // Stopping the voice is the first call the driver receives, ahead of anything else the scan
    // might ask of it.
    EXPECT_EQ(b.driver.calls.front().ah, driver::k_fn_stop_voice);
}

}  // namespace
