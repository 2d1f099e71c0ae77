// What a person meets with damaged material: listen in a terminal on a
// folder of broken sound files, a folder and a FIFO named like sounds; and a
// machine profile with a bad value.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "acceptance_support.h"
#include "harness.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using acceptance::count_of;
using acceptance::file_bytes;
using harness::Key;
using harness::Program;

std::string header(uint8_t kind, uint8_t flags, uint16_t rate, int32_t length, int32_t frames) {
    std::string b(20, '\0');
    auto put32 = [&b](size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(uint32_t(v) >> (8 * i));
    };
    b[0] = char(kind);
    b[1] = char(flags);
    b[2] = char(rate & 0xFF);
    b[3] = char(rate >> 8);
    put32(4, length);
    put32(16, frames);
    return b;
}

// Loud enough to be heard in the WAV file.
std::string samples(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char(i % 16 < 8 ? 0xF0 : 0x10);
    return s;
}

struct Damaged {
    const char* name;
    std::string bytes;
};

std::vector<Damaged> damaged_sounds() {
    return {
        {"CUT1.QV1", header(1, 0, 8000, 4000, 4000).substr(0, 1)},
        {"CUT7.QV1", header(1, 0, 8000, 4000, 4000).substr(0, 7)},
        {"CUT19.QV1", header(1, 0, 8000, 4000, 4000).substr(0, 19)},
        {"HUGE.QV1", header(1, 0, 8000, INT32_MAX, INT32_MAX) + samples(800)},
        {"MINUS.QV1", header(1, 0, 8000, -1, INT32_MIN) + samples(800)},
        {"NOLEN.QV1", header(1, 8, 8000, 0, 65535) + samples(800)},
        {"RATE0.QV1", header(1, 0, 0, 800, 800) + samples(800)},
        {"RATEMAX.QV1", header(1, 0, 65535, 800, 800) + samples(800)},
        {"KIND2.QV1", header(2, 0, 8000, 800, 800) + samples(800)},
    };
}

TEST(BadInputAcceptance, ListenOnBrokenSoundsKeepsGoingAndChangesNothing) {
    support::TempFolder work;
    std::vector<Damaged> files = damaged_sounds();
    for (const Damaged& d : files) work.write_file(std::string("c/") + d.name, d.bytes);
    work.make_folder("c/FOLDER.QV1");
    ASSERT_EQ(mkfifo(work.at("c/PIPE.QV1").c_str(), 0600), 0);
    const fs::path trace = work.at("trace.txt");
    Program p("listen", {.args = {"C:\\"},
                         .env = {{"QUAVOX_DRIVE_C", work.at("c").string()},
                                 {"QUAVOX_TRACE", trace.string()},
                                 {"QUAVOX_AUDIO", "wav:" + work.at("out.wav").string()}}});
    ASSERT_TRUE(p.wait_for_text("   9 sound files,")) << p.screen_text();
    EXPECT_EQ(p.screen_text().find("FOLDER"), std::string::npos);
    EXPECT_EQ(p.screen_text().find("PIPE"), std::string::npos);

    // The information view leaves out what is not a sound, without a word.
    p.send(Key::f2);
    ASSERT_TRUE(p.wait_for_text("   8 sound files,")) << p.screen_text();
    EXPECT_EQ(p.screen_text().find("KIND2"), std::string::npos);
    EXPECT_EQ(p.cells(21, 14, 51), std::string(51, ' ')) << p.screen_text();

    // Each played in turn: started, over by itself, no message.
    for (int i = 0; i < 8; ++i) {
        if (i > 0) p.send(Key::down);
        p.send(Key::enter);
        ASSERT_TRUE(p.wait_until([&] { return count_of(file_bytes(trace), "start_voice 0 1\n") == i + 1; }))
            << i << "\n" << p.screen_text();
        ASSERT_TRUE(p.wait_until([&] {
            for (int row = 8; row <= 17; ++row)
                if (p.cells(row, 4, 9) == "PLAYING->") return false;
            return true;
        }, 20)) << i << "\n" << p.screen_text();
        EXPECT_EQ(p.cells(21, 14, 51), std::string(51, ' ')) << i << "\n" << p.screen_text();
    }
    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.unrestored(), "");
    for (const Damaged& d : files) EXPECT_EQ(work.read_file(std::string("c/") + d.name), d.bytes) << d.name;
    struct stat st;
    ASSERT_EQ(lstat(work.at("c/PIPE.QV1").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// C:'s folder goes while listen shows it, comes back, and goes again before
// Esc: the play fails with its message, works once the disk is back, and at
// the end DOS itself asks, since listen has put back its own handler by then.
TEST(BadInputAcceptance, ADriveThatComesAndGoesWhileListenRuns) {
    support::TempFolder work;
    work.make_folder("c/SOUNDS");
    fs::copy_file(fs::path(QUAVOX_SAMPLES_DIR) / "sounds" / "BEEP.QV1", work.at("c/SOUNDS/BEEP.QV1"));
    const fs::path c = work.at("c"), away = work.at("away");
    Program p("listen", {.args = {"C:\\SOUNDS"}, .env = {{"QUAVOX_DRIVE_C", c.string()}}});
    ASSERT_TRUE(p.wait_for_text(">BEEP.QV1")) << p.screen_text();
    auto marker = [&p] { return p.cells(8, 4, 9) == "PLAYING->"; };

    fs::rename(c, away);
    p.send(Key::enter);
    ASSERT_TRUE(p.wait_until([&] { return p.cells(21, 14, 51) == "     ERROR - Disk drive not ready                  "; }))
        << p.screen_text();
    EXPECT_FALSE(marker());

    fs::rename(away, c);
    p.send(Key::enter);
    ASSERT_TRUE(p.wait_until(marker)) << p.screen_text();
    EXPECT_EQ(p.cells(21, 14, 51), std::string(51, ' '));
    ASSERT_TRUE(p.wait_until([&] { return !marker(); })) << p.screen_text();

    fs::rename(c, away);
    p.send(Key::esc);
    ASSERT_TRUE(p.wait_for_text("Abort, Retry, Fail?")) << p.screen_text();
    EXPECT_NE(p.screen_text().find("Not ready reading drive C"), std::string::npos) << p.screen_text();
    p.send("f");
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.unrestored(), "");
    fs::rename(away, c);
    EXPECT_EQ(work.read_file("c/SOUNDS/BEEP.QV1"), file_bytes(fs::path(QUAVOX_SAMPLES_DIR) / "sounds" / "BEEP.QV1"));
}

// A trace into a pipe whose reader has gone fails as any trace file that
// cannot be written: one line and exit code 2, not an end by SIGPIPE.
TEST(BadInputAcceptance, ATracePipeWithoutItsReaderStopsListenWithOneLine) {
    support::TempFolder work;
    work.make_folder("c");
    fs::copy_file(fs::path(QUAVOX_SAMPLES_DIR) / "sounds" / "BEEP.QV1", work.at("c/BEEP.QV1"));
    const fs::path pipe = work.at("trace.pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // there while listen opens its end
    ASSERT_GE(reader, 0);
    Program p("listen", {.args = {"C:\\"},
                         .env = {{"QUAVOX_DRIVE_C", work.at("c").string()}, {"QUAVOX_TRACE", pipe.string()}}});
    ASSERT_TRUE(p.wait_for_text(">BEEP.QV1")) << p.screen_text();
    close(reader);
    p.send(Key::enter);  // playing makes driver calls, each a trace line
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_signal(), 0);
    EXPECT_EQ(p.exit_code(), 2);
    EXPECT_EQ(p.errors(), "listen: QUAVOX_TRACE=" + pipe.string() + ": cannot write the trace file: Broken pipe\n");
    EXPECT_EQ(p.unrestored(), "");
}

// A line end or an escape sequence in a bad value must not reach the
// terminal: the message stays one line.
TEST(BadInputAcceptance, ABadProfileValueIsReportedOnOneLine) {
    Program v("volume", {.args = {"3"}, .env = {{"QUAVOX_DRIVER", "LPT1 \x1b[2J\nBOGUS"}}, .terminal = false});
    ASSERT_TRUE(v.wait_exit());
    EXPECT_EQ(v.exit_code(), 2);
    EXPECT_EQ(count_of(v.errors(), "\n"), 1) << v.errors();
    EXPECT_EQ(v.errors().find('\x1b'), std::string::npos) << v.errors();
    EXPECT_NE(v.errors().find("QUAVOX_DRIVER"), std::string::npos) << v.errors();
}

}  // namespace
