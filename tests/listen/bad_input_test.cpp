// Sound files that are damaged or strange, and a drive that goes away while
// listen runs: each gives a clear result on screen, plays nothing beyond the
// file, ends on its own, and leaves the files as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "player_machine.h"

namespace {

using namespace listen;

using player_test::PlayerMachine;

// A header with the fields given, then data_bytes bytes, cut to keep bytes
// when keep is not negative.
struct Header {
    uint8_t kind = 1;
    uint8_t flags = 0;
    uint16_t rate = 8000;
    int32_t length = 400;
    int32_t frames = 400;
};

std::string file_of(const Header& h, size_t data_bytes, long keep = -1) {
    std::string b(20 + data_bytes, '\x90');
    auto put32 = [&b](size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(uint32_t(v) >> (8 * i));
    };
    b[0] = char(h.kind);
    b[1] = char(h.flags);
    b[2] = char(h.rate & 0xFF);
    b[3] = char(h.rate >> 8);
    put32(4, h.length);
    put32(8, 0x12345678);  // a data address that must be replaced
    put32(12, 0);
    put32(16, h.frames);
    if (keep >= 0) b.resize(size_t(keep));
    return b;
}

struct BadSound {
    const char* what;
    std::string bytes;
    int peek;                       // what the header peek gives
    uint16_t rate;                  // the rate in the header, as far as the file holds it
    int32_t length, frames;         // as loaded for the driver
};

const BadSound k_bad_sounds[] = {
    {"one byte", file_of({}, 0, 1), 1, 0, -19, -19},
    {"cut inside the rate", file_of({.rate = 0x1F40}, 0, 3), 1, 0x40, -17, -17},
    {"cut inside the length", file_of({}, 0, 6), 1, 8000, -14, -14},
    {"cut inside frames", file_of({.frames = 0x7FFFFFFF}, 0, 18), 1, 8000, -2, -2},
    {"header only", file_of({}, 0), 1, 8000, 0, 0},
    {"length 0", file_of({.length = 0}, 400), 1, 8000, 0, 400},
    {"length 65535", file_of({.length = 65535}, 400), 1, 8000, 400, 400},
    {"length 2^31-1", file_of({.length = INT32_MAX}, 400), 1, 8000, 400, 400},
    {"length -1", file_of({.length = -1}, 400), 1, 8000, -1, 400},
    {"length -2^31", file_of({.length = INT32_MIN}, 400), 1, 8000, INT32_MIN, 400},
    {"frames 0", file_of({.frames = 0}, 400), 1, 8000, 400, 0},
    {"frames 65535", file_of({.frames = 65535}, 400), 1, 8000, 400, 400},
    {"frames 2^31-1, stereo 16-bit", file_of({.flags = 0x0A, .frames = INT32_MAX}, 400), 1, 8000, 400, 100},
    {"frames -1", file_of({.frames = -1}, 400), 1, 8000, 400, -1},
    {"rate 0", file_of({.rate = 0}, 400), 1, 0, 400, 400},
    {"rate 65535", file_of({.rate = 65535}, 400), 1, 65535, 400, 400},
    {"kind 0", file_of({.kind = 0}, 400), 0, 8000, 400, 400},
    {"kind 2", file_of({.kind = 2}, 400), 0, 8000, 400, 400},
    {"kind 255", file_of({.kind = 255}, 400), 0, 8000, 400, 400},
};

TEST(BadSoundFiles, PeekedLoadedAndPlayedToAnEndWithinTheFile) {
    for (const BadSound& c : k_bad_sounds) {
        PlayerMachine b;
        b.write("BAD.QV1", c.bytes);
        SoundEntry entry{};
        EXPECT_EQ(read_header_info(b.l, "C:\\BAD.QV1", &entry), c.peek) << c.what;
        if (c.peek) {
            EXPECT_EQ(entry.rate, c.rate) << c.what;
        }
        EXPECT_EQ(b.l.error_shown, 0) << c.what;

        machine::FarPtr image = load_sound(b.l, "C:\\BAD.QV1");
        ASSERT_FALSE(machine::is_null(image)) << c.what;
        driver::SoundHeader h = driver::read_sound_header(b.machine, image);
        EXPECT_EQ(h.length, c.length) << c.what;
        EXPECT_EQ(h.frames, c.frames) << c.what;
        EXPECT_TRUE(machine::same_address(h.data, machine::far_add(image, 20))) << c.what;
        // What the driver may read lies inside the block that holds the file.
        uint32_t block_bytes = b.machine.blocks().block_paragraphs(image.seg) * 16;
        EXPECT_LE(int64_t(h.length), int64_t(block_bytes) - 20) << c.what;

        // Started, it ends by itself: the driver plays at most the data.
        b.calls();
        ASSERT_EQ(start_sound(b.l, 0, image), 1) << c.what;
        b.finish_sound();
        EXPECT_EQ(b.l.status().playing(), 0) << c.what;
        if (c.rate < 1000 || c.rate > 44100) {
            for (const std::string& call : b.calls())
                EXPECT_EQ(call.rfind("set_timer", 0), std::string::npos) << c.what;
        }
        EXPECT_EQ(b.folder.read_file("c/BAD.QV1"), c.bytes) << c.what;
    }
}

// In the list, through the keys: what cannot be a sound is left out by the
// information view without a word; the rest play and their markers go.
TEST(BadSoundFiles, TheInformationViewAndEnterOnEach) {
    PlayerMachine b;
    int n = 0;
    for (const BadSound& c : k_bad_sounds) {
        char name[16];
        std::snprintf(name, sizeof name, "BAD%02d.QV1", n++);
        b.write(name, c.bytes);
    }
    // Named like sound files, but neither is an ordinary file.
    b.folder.make_folder("c/FOLDER.QV1");
    ASSERT_EQ(mkfifo(b.folder.at("c/PIPE.QV1").c_str(), 0600), 0);

    b.l.window_top = scan_directory(b.l, "C:\\");
    ASSERT_NE(b.l.window_top, nullptr);
    EXPECT_EQ(b.l.file_count, n);
    b.extended(60);  // F2
    EXPECT_EQ(b.l.file_count, n - 3);  // the three kinds that are not 1
    EXPECT_EQ(b.l.error_shown, 0);
    EXPECT_EQ(b.text(21, 14, 51), std::string(51, ' '));
    for (SoundEntry* e = b.l.list_head; e; e = e->next) EXPECT_STRNE(e->name, "FOLDER.QV1");

    for (int row = 0; row < b.l.file_count; ++row) {
        b.l.selected_row = 0;
        b.l.window_top = PlayerMachine::nth(b.l.list_head, row);
        b.key(13);
        EXPECT_EQ(b.l.error_shown, 0) << row;
        ASSERT_NE(b.l.playing_entry, nullptr) << row;
        b.finish_sound();
        EXPECT_EQ(b.l.status().playing(), 0) << row;  // which the main loop takes the marker down on
    }
}

// F1, the text and Enter.
void type_directory(PlayerMachine& b, const std::string& text) {
    b.frontend.type_on_wait_extended(59);
    for (char c : text) b.frontend.type_on_wait_key(uint8_t(c));
    b.frontend.type_on_wait_key(13);
    handle_key(b.l);
}

// D:'s folder is removed while its list is shown, and put back later.
TEST(ListenDriveGoesAway, EachOperationSaysTheDriveIsNotReadyAndTheDiskBackListsAgain) {
    PlayerMachine b;
    const std::string not_ready = "     ERROR - Disk drive not ready                  ";
    b.folder.write_file("d/ONE.QV1", file_of({}, 400));
    b.folder.write_file("d/TWO.QV1", file_of({}, 400));
    b.mount(3, "d");
    machine::dos_select_drive(b.machine, 3);
    b.l.current_drive = b.l.previous_drive = 4;
    b.l.window_top = scan_directory(b.l, "D:\\");
    ASSERT_EQ(b.l.file_count, 2);
    std::filesystem::rename(b.folder.at("d"), b.folder.at("d-out"));

    b.key(13);  // Enter: the file cannot be read
    EXPECT_EQ(b.l.error_shown, 10);
    EXPECT_EQ(b.text(21, 14, 51), not_ready);
    EXPECT_EQ(b.l.critical_error, 0);
    EXPECT_EQ(b.l.playing_entry, nullptr);
    EXPECT_TRUE(machine::is_null(b.l.loaded_sound));
    b.l.error_shown = int16_t(show_status(b.l, 0));

    // F1 to another directory on it: refused, the list and directory stay.
    type_directory(b, "\\SUB\\");
    EXPECT_EQ(b.l.error_shown, 10);
    EXPECT_EQ(b.text(21, 14, 51), not_ready);
    EXPECT_STREQ(b.l.current_dir, "D:\\");
    EXPECT_EQ(b.l.file_count, 2);
    EXPECT_EQ(machine::dos_default_drive(b.machine), 3);
    b.l.error_shown = int16_t(show_status(b.l, 0));

    // F2: no header can be read; the list empties and says so.
    b.extended(60);
    EXPECT_EQ(b.l.file_count, 0);
    EXPECT_EQ(b.l.window_top, nullptr);
    EXPECT_EQ(b.text(12, 24, 22), "   No Quavox files    ");
    EXPECT_EQ(b.l.critical_error, 0);

    // The disk back in: F1 with D:\ lists both again, nothing lost.
    std::filesystem::rename(b.folder.at("d-out"), b.folder.at("d"));
    b.l.error_shown = int16_t(show_status(b.l, 0));
    type_directory(b, "D:\\");
    EXPECT_EQ(b.l.error_shown, 0);
    EXPECT_EQ(b.l.file_count, 2);
    ASSERT_NE(b.l.window_top, nullptr);
    EXPECT_EQ(b.folder.read_file("d/ONE.QV1"), file_of({}, 400));
}

}  // namespace
