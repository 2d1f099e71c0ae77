/*
 * Keys queued at a simulated machine drive read_path, and the tests compare its return value, the
 * output buffer, the screen, the DOS drive and directory and the Listen record. Entry calls
 * read_path directly on the line at row 20, column 31. ChangeDirectory goes through handle_key
 * with F1, which also covers the new list, the stopped sound and the blanked prompt. The keys are
 * queued before the call, since the code under test waits for them inside it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/keys.h"
#include "player_machine.h"

namespace {

using namespace listen;

using player_test::PlayerMachine;
using Calls = std::vector<std::string>;

// Both messages are padded to 51 characters, the width compared on row 21 from column 14, so
// leftovers of the row's old contents fail the comparison too.
constexpr const char* k_no_directory = " ERROR - Specified directory does not exist        ";
constexpr const char* k_not_ready = "     ERROR - Disk drive not ready                  ";

// Drives C: (with C:\SOUNDS and C:\MORE) and D: (with D:\DEEP), and E:
// without a disk. Row 20 is filled with marks in another colour, so that
// every cell the entry touches shows.
struct Entry : PlayerMachine {
    Entry() {
        folder.make_folder("c/SOUNDS");
        folder.make_folder("c/MORE");
        folder.make_folder("d/DEEP");
        // Drives count from 0 here, so 3 is D: and 4 is E:. The record's current_drive counts from
        // 1, which makes the same D: a 4 in the table below.
        mount(3, "d");
        mount(4, "no-disk");
        for (int col = 1; col <= 80; ++col) machine.screen().set_cell(20, col, 'x', 0x1E);
        for (int col = 1; col <= 80; ++col) machine.screen().set_cell(21, col, 'y', 0x1E);
        // As F1 leaves the colours for the entry.
        machine::screen_set_text_color(machine, 7);
        machine::screen_set_text_background(machine, 0);
    }
    // Runs one entry with the given keys, which must end it: Enter, Esc or one character too many.
    // The buffer is preset, so "untouched" afterwards means that read_path wrote nothing there.
    // The call takes the column before the row, the reverse of text and attr.
    int read(std::string_view keys) {
        frontend.type_on_wait(keys);
        std::snprintf(out, sizeof out, "untouched");
        return read_path(l, 31, 20, out);
    }
    // DOS gives the directory without drive and leading backslash, so both are put in front: the
    // root comes back empty and becomes C:\, and SOUNDS becomes C:\SOUNDS. Drive 0 asks for the
    // current drive.
    std::string dos_dir() {
        char path[64];
        machine::dos_current_directory(machine, 0, path);
        return std::string(1, char('A' + machine::dos_default_drive(machine))) + ":\\" + path;
    }
    char out[k_dir_bytes] = {};
};

TEST(ReadPath, EchoesAcceptedCharactersInLightGreyAndIgnoresTheRest) {
    Entry e;
    // Twenty-one characters, so the echo fills columns 31 to 51. Column 52 is the blank after the
    // text, and column 53 still holds its x.
    const std::string accepted = "Az09\\:_-.^{}@&!#%~()'";
    std::string typed = "Az09 =$\"*+,;<>?[]|/`\xC8\x80\t";  // the rest is ignored
    typed += accepted.substr(4);
    e.frontend.type_on_wait(typed);
    e.frontend.type_on_wait_extended(machine::k_scan_f10);  // ignored too
    EXPECT_EQ(e.read("\x1B"), 0);
    EXPECT_EQ(e.text(20, 31, int(accepted.size()) + 2), accepted + " x");
    for (int i = 0; i <= int(accepted.size()); ++i) EXPECT_EQ(e.attr(20, 31 + i), 0x07) << i;
    EXPECT_EQ(e.text(20, 30, 1), "x");
    EXPECT_EQ(std::string(e.out), "untouched");
}

TEST(ReadPath, BackspaceTakesBackTheLastCharacter) {
    Entry e;
    // The first two Backspaces meet an empty line and do nothing. Then AB loses its B, AC loses
    // its C, and AD stays.
    EXPECT_EQ(e.read("\b\bAB\bC\bD\x1B"), 0);
    EXPECT_EQ(e.text(20, 31, 4), "AD x");
    Entry f;
    EXPECT_EQ(f.read("\\MOREX\b\r"), 1);
    EXPECT_EQ(std::string(f.out), "C:\\MORE\\");
}

struct OutcomeCase {
    const char* what;
    std::string keys;
    int result;
    const char* out;        // what read_path gives, on success
    const char* dos_dir;    // the current drive and directory afterwards
    int current_drive;      // 1 = A:
    int error;              // error_shown
    const char* status;     // row 21 from column 14
};

TEST(ReadPath, ChangesToTheTypedDirectoryOrReportsWhyNot) {
    const std::string unchanged_status(51, 'y');
    const OutcomeCase cases[] = {
        {"Enter on an empty line", "\r", 0, nullptr, "C:\\", 3, 0, nullptr},
        {"Esc", "SOUNDS\x1B", 0, nullptr, "C:\\", 3, 0, nullptr},
        {"a 51st character", std::string(50, 'S') + "T\r", 0, nullptr, "C:\\", 3, 0, nullptr},
        {"a directory", "\\SOUNDS\r", 1, "C:\\SOUNDS\\", "C:\\SOUNDS", 3, 0, nullptr},
        {"a trailing backslash", "\\SOUNDS\\\r", 1, "C:\\SOUNDS\\", "C:\\SOUNDS", 3, 0, nullptr},
        {"a relative name in lower case", "sounds\r", 1, "C:\\SOUNDS\\", "C:\\SOUNDS", 3, 0, nullptr},
        {"a root", "C:\\\r", 1, "C:\\", "C:\\", 3, 0, nullptr},
        {"a drive alone", "D:\r", 1, "D:\\", "D:\\", 4, 0, nullptr},
        {"a path on another drive", "d:\\deep\\\r", 1, "D:\\DEEP\\", "D:\\DEEP", 4, 0, nullptr},
        {"a missing directory", "\\NOPE\r", 0, nullptr, "C:\\MORE", 3, 1, k_no_directory},
        {"a missing directory on another drive", "D:\\NOPE\r", 0, nullptr, "D:\\", 4, 1, k_no_directory},
        {"a drive without a disk", "E:\\\r", 0, nullptr, "C:\\MORE", 3, 10, k_not_ready},
    };
    for (const OutcomeCase& c : cases) {
        Entry e;
        // Starting in MORE tells a directory that was kept from a fall back to the root. The other
        // cases stay in the root, where the relative name "sounds" can be found.
        if (c.error) machine::dos_change_directory(e.machine, "\\MORE");  // must stay current
        EXPECT_EQ(e.read(c.keys), c.result) << c.what;
        EXPECT_EQ(std::string(e.out), c.out ? c.out : "untouched") << c.what;
        EXPECT_EQ(e.dos_dir(), c.dos_dir) << c.what;
        EXPECT_EQ(e.l.current_drive, c.current_drive) << c.what;
        EXPECT_EQ(e.l.error_shown, c.error) << c.what;
        EXPECT_EQ(e.text(21, 14, 51), c.status ? c.status : unchanged_status) << c.what;
        // The entry has to use up a critical error, or a later disk operation would find it still
        // set.
        EXPECT_EQ(e.l.critical_error, 0) << c.what;
        EXPECT_TRUE(e.calls().empty()) << c.what;
    }
}

// A letter without a drive leaves DOS on the drive it had, and a later
// failure after a critical error comes back to that drive, not the letter.
TEST(ReadPath, ALetterWithoutADriveLeavesTheCurrentDriveAsItWas) {
    // One fixture serves both reads, because the second depends on what the first left: E: fails
    // and DOS goes back to current_drive, which must still be 3 and not the 17 of Q:.
    Entry e;
    EXPECT_EQ(e.read("Q:\\\r"), 0);
    EXPECT_EQ(e.l.error_shown, 1);
    EXPECT_EQ(e.l.current_drive, 3);
    EXPECT_EQ(e.dos_dir(), "C:\\");
    EXPECT_EQ(e.read("E:\\\r"), 0);
    EXPECT_EQ(e.l.error_shown, 10);
    EXPECT_EQ(e.l.current_drive, 3);
    EXPECT_EQ(e.dos_dir(), "C:\\");
}

// The entry line ends at column 80: fifty characters fill it, and nothing
// of the text lands on the line below.
TEST(ReadPath, FiftyCharactersFillTheLineAndAFiftyFirstDropsTheText) {
    Entry e;
    // The T in the last place, column 80, shows that the fiftieth character is still echoed. The U
    // then ends the entry with 0, although no Enter follows.
    std::string fifty = std::string(49, 'S') + 'T';
    EXPECT_EQ(e.read(fifty + "U"), 0);
    EXPECT_EQ(e.text(20, 31, 50), fifty);
    EXPECT_EQ(e.text(21, 1, 80), std::string(80, 'y'));
    EXPECT_EQ(e.dos_dir(), "C:\\");

    Entry f;  // Backspace at the end of a full line works as anywhere else
    EXPECT_EQ(f.read(std::string(50, 'S') + "\b\b\x1B"), 0);
    EXPECT_EQ(f.text(20, 31, 50), std::string(48, 'S') + "  ");
    EXPECT_EQ(f.text(21, 1, 80), std::string(80, 'y'));
}

// ---------------------------------------------------------------------------
// F1 as a whole

struct ChangeDirectory : PlayerMachine {
    // The files must exist before the scan, which finds just OLD.QV1 in the root.
    ChangeDirectory() {
        write_sound("OLD.QV1");
        folder.make_folder("c/SOUNDS");
        write_sound("SOUNDS/NEW1.QV1");
        write_sound("SOUNDS/NEW2.QV2");
        draw_list_frame(l);
        l.window_top = scan_directory(l, "C:\\");
        draw_window(l, l.window_top);
    }
    // A single handle_key call takes F1 and then the whole path, so the path is queued behind F1.
    void f1(std::string_view keys) {
        frontend.type_on_wait_extended(machine::k_scan_f1);
        frontend.type_on_wait(keys);
        handle_key(l);
    }
    // The prompt (columns 5 to 29) and the entry (31 to 80) blanked black.
    bool prompt_blank() const {
        for (int col = 5; col <= 80; ++col) {
            if (machine.screen().char_at(20, col) != ' ') return false;
            // Column 30 lies between prompt and entry: it must hold a space, but its colour is
            // left open.
            if (col != 30 && machine.screen().attr_at(20, col) != 0) return false;
        }
        return true;
    }
};

TEST(ChangeDirectoryKey, ListsTheNewDirectoryAndBlanksTheEntryLine) {
    ChangeDirectory c;
    // Starts OLD.QV1, so that the change has a sound to stop and a marker to take down. The calls
    // made by this are dropped on the next line.
    c.key(machine::k_key_enter);
    c.calls();
    c.f1("\\SOUNDS\r");
    EXPECT_EQ(c.calls(), (Calls{"stop_voice 0"}));
    EXPECT_EQ(std::string(c.l.current_dir), "C:\\SOUNDS\\");
    EXPECT_EQ(c.text(4, 27, 10), "C:\\SOUNDS\\");
    EXPECT_EQ(c.text(8, 16, 10), ">NEW1.QV1 ");
    EXPECT_EQ(c.text(9, 16, 10), " NEW2.QV2 ");
    EXPECT_EQ(c.l.file_count, 2);
    EXPECT_EQ(c.l.window_top, c.l.list_head);
    EXPECT_EQ(c.l.playing_entry, nullptr);
    EXPECT_EQ(c.text(8, 4, 9), "         ");
    EXPECT_TRUE(c.prompt_blank());
    EXPECT_EQ(c.text(21, 14, 51), std::string(51, ' '));
    EXPECT_EQ(c.l.error_shown, 0);
}

TEST(ChangeDirectoryKey, ShowsThePromptWhileThePathIsTyped) {
    ChangeDirectory c;
    std::string row20;
    std::vector<uint8_t> attrs;
    // The hook overwrites what it saved at the wait before, so the last key's screen is the one
    // that remains.
    c.frontend.before_wait = [&c, &row20, &attrs] {
        row20 = c.text(20, 1, 80);
        attrs = {c.attr(20, 5), c.attr(20, 31), c.attr(20, 32)};
    };
    c.f1("AB\x1B");
    // As the screen stood when Esc was read.
    EXPECT_EQ(row20.substr(4, 25), "Enter new directory path:");
    EXPECT_EQ(row20.substr(30, 3), "AB ");
    EXPECT_EQ(attrs, (std::vector<uint8_t>{0x0C, 0x07, 0x07}));
    EXPECT_TRUE(c.prompt_blank());
}

TEST(ChangeDirectoryKey, AFailedChangeKeepsTheCatalogueAndTheDirectory) {
    for (std::string keys : {"\\NOPE\r", "\x1B", "\r", "E:\\\r"}) {
        ChangeDirectory c;
        // The same head pointer afterwards means that the old list is still the one in use.
        SoundEntry* head = c.l.list_head;
        std::string line = c.text(8, 16, 39);
        c.f1(keys);
        EXPECT_EQ(c.l.list_head, head) << keys;
        EXPECT_EQ(c.l.window_top, head) << keys;
        EXPECT_EQ(c.l.file_count, 1) << keys;
        EXPECT_EQ(std::string(c.l.current_dir), "C:\\") << keys;
        EXPECT_EQ(c.text(8, 16, 39), line) << keys;
        EXPECT_TRUE(c.prompt_blank()) << keys;
        EXPECT_EQ(machine::dos_default_drive(c.machine), 2) << keys;
    }
}

}  // namespace
