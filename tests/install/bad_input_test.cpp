// Lists and start-up files that are damaged or odd, and a hard disk that goes
// away during the copy: each ends in a clear result, and what was on the
// disks before is still there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "part_run.h"

namespace {

using namespace install;

namespace fs = std::filesystem;
using install_test::InstallMachine;
using install_test::run_part;

// Walks the names where they lie in the buffer: one NUL-terminated string after another, so the
// step is the length plus one. entry_count is the only stop, so with a count of 0 nothing in the
// buffer is read.
std::vector<std::string> entries_of(Install& in) {
    std::vector<std::string> out;
    for (const char* e = in.file_list; out.size() < in.entry_count; e += std::strlen(e) + 1) out.push_back(e);
    return out;
}

struct ListRun {
    int exit_code = -1;
    std::vector<std::string> entries;
    size_t bytes = 0;  // of the kept lines with their terminators
};

// Puts the list on the diskette as INSTALL.DAT, runs only the reading step on it, and copies the
// result out while the Install is still at hand in the callback.
ListRun read_list(InstallMachine& m, const std::string& list) {
    m.a.write_file("INSTALL.DAT", list);
    ListRun r;
    r.exit_code = run_part(m, "C:\\QUAVOX", "", [&](Install& in) {
        // Only the reading step runs here, so the test supplies the buffer that step fills, at its
        // full size of k_file_list_bytes.
        in.file_list = static_cast<char*>(in.machine.heap().malloc(k_file_list_bytes));
        read_install_list(in);
        r.entries = entries_of(in);
        for (const std::string& e : r.entries) r.bytes += e.size() + 1;
    });
    return r;
}

std::string lines_of(int n, const std::string& line) {
    std::string out;
    for (int i = 0; i < n; ++i) out += line + "\r\n";
    return out;
}

// A line longer than 254 characters becomes several entries: 509 gives 254, 254 and 1. The lengths
// that fit exactly, 254 and 508, must not leave an empty entry behind, and LAST shows that the
// next line still starts a name of its own.
TEST(BadInstallList, LongLinesAreSplitEvery254Characters) {
    struct Case {
        size_t chars;
        std::vector<size_t> pieces;
    } cases[] = {{253, {253}}, {254, {254}}, {255, {254, 1}}, {508, {254, 254}}, {509, {254, 254, 1}}};
    for (const Case& c : cases) {
        InstallMachine m;
        ListRun r = read_list(m, std::string(c.chars, 'n') + "\r\nLAST\r\n");
        EXPECT_EQ(r.exit_code, 0) << c.chars;
        std::vector<std::string> want;
        // The list is written with 'n' and expected with 'N', since names are kept in capitals.
        for (size_t p : c.pieces) want.push_back(std::string(p, 'N'));
        want.push_back("LAST");
        EXPECT_EQ(r.entries, want) << c.chars;
    }
}

TEST(BadInstallList, TenThousandLines) {
    {
        InstallMachine m;  // blank lines are not kept: the two names are
        // The last name has no line end and must be kept all the same.
        ListRun r = read_list(m, "README\r\n" + lines_of(10000, "   ") + "QUAVOX.SYS");
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.entries, (std::vector<std::string>{"README", "QUAVOX.SYS"}));
        EXPECT_EQ(m.output(), "");
    }
    {
        InstallMachine m;  // 10,000 names take 20,000 bytes
        ListRun r = read_list(m, lines_of(10000, "X"));
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(m.output(), "\n INSTALL.DAT too large . . .");
    }
}

TEST(BadInstallList, BinaryBytesKeepTheListInsideItsBuffer) {
    // Every byte; then, for the second, only bytes that neither end nor cut
    // a line, so that nothing is dropped and the list overflows.
    for (size_t size : {6000u, 40000u}) {
        std::string list;
        for (size_t i = 0; i < size; ++i) {
            // 7919 is odd, so each run of 256 positions gives all 256 byte values once, and i /
            // 256 shifts the order from one run to the next. In 6000 bytes there are 23 full runs.
            char b = char((i * 7919 + i / 256) & 0xFF);
            // Values run from 33 to 232, which leaves out the space, both line ends and Ctrl-Z.
            if (size > 6000) b = char(33 + (i * 7919) % 200);
            list += b;
        }
        list.erase(std::remove(list.begin(), list.end(), '\x1A'), list.end());  // so that all of it is read
        InstallMachine m;
        ListRun r = read_list(m, list);
        if (size > size_t(k_file_list_bytes)) {
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_EQ(m.output(), "\n INSTALL.DAT too large . . .");
        } else {
            EXPECT_EQ(r.exit_code, 0);
            EXPECT_GT(r.entries.size(), 10u);
            EXPECT_LE(r.bytes, size_t(k_file_list_bytes - 1));
            for (const std::string& e : r.entries) {
                EXPECT_FALSE(e.empty());
                EXPECT_LE(e.size(), size_t(k_list_piece_chars));
                EXPECT_EQ(e.find_first_of(" \r\n"), std::string::npos) << e;
                // The range is compared directly, which also holds for bytes above 0x7F, whether
                // char is signed or not.
                EXPECT_EQ(std::count_if(e.begin(), e.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; }), 0) << e;
            }
        }
        EXPECT_EQ(m.a.read_file("INSTALL.DAT"), list);
    }
}

// A list of odd names copied for real: each is copied, reported, or refused,
// and nothing lands outside the destination directory.
TEST(BadInstallList, OddNamesAreCopiedOrReportedAndNothingLeavesTheDestination) {
    InstallMachine m;
    m.a.write_file("README", "read me");
    // The names in turn: lower case for a file that exists, control and high bytes, a tab, a climb
    // above the destination, a path with a drive, 300 characters that split into 254 and 46, a
    // lone backslash, a leading NUL, and README a second time without a line end. The NUL is added
    // as a std::string because a literal would end at it.
    m.a.write_file("INSTALL.DAT", std::string("readme\r\n\x01\x02\x7F\xFF\r\nA\tB\r\n..\\..\\OUT\r\nC:\\X\r\n") +
                                      std::string(300, 'q') + "\r\n\\\r\n" + std::string(1, '\0') + "Z\r\nREADME");
    int code = run_part(m, "C:\\QUAVOX", "", [](Install& in) { copy_distribution(in); });
    EXPECT_EQ(code, 0) << m.output();
    EXPECT_EQ(m.c.read_file("QUAVOX/README"), "read me");
    // A name that got out, such as OUT or X, would show up beside QUAVOX here.
    EXPECT_EQ(m.c.names(), std::vector<std::string>{"QUAVOX"});
    EXPECT_EQ(m.a.names(), (std::vector<std::string>{"INSTALL.DAT", "README"}));
    EXPECT_NE(m.output().find("leads out of the destination directory"), std::string::npos) << m.output();
}

// CONFIG.SYS through the method-1 set-up with the recommended options.
struct ConfigCase {
    const char* what;
    std::string before;
    int exit_code;
    // The whole file expected afterwards; where exit_code is 1 it equals before.
    std::string after;
};

const std::string k_device_line = "device=C:\\QUAVOX\\QUAVOX.SYS LPT1 IRQ7 VOICES4   PITCH\r\n";

// Text of exactly the given size with neither a line end nor a Ctrl-Z in it, for the cases at the
// size limit.
std::string no_line_ends(size_t bytes) {
    std::string out = "FILES=20 BUFFERS=20 ";
    while (out.size() < bytes) out += char('A' + out.size() % 26);
    out.resize(bytes);
    return out;
}

std::vector<ConfigCase> config_cases() {
    std::string binary;
    // Two full rounds of the byte values and 88 more, so Ctrl-Z comes three times before END. All
    // of it must survive: only a Ctrl-Z at the very end is dropped.
    for (int i = 0; i < 600; ++i) binary += char(i & 0xFF);  // NUL, Ctrl-Z and both line ends among them
    binary += "END";
    // A last line without an end gets one before the device line is added, while a file that is
    // empty once its Ctrl-Z is gone gets none. The old driver's line goes whole, FILES=20 with it.
    // The limit of 65,512 bytes counts the closing Ctrl-Z, so 65,512 characters and a Ctrl-Z are
    // one byte too many.
    return {
        {"no line ends", "FILES=20 BUFFERS=20", 0, "FILES=20 BUFFERS=20\r\n" + k_device_line},
        {"no line ends, the old driver in it", "FILES=20 DEVICE=C:\\QUAVOX\\QUAVOX.SYS", 0, k_device_line},
        {"only Ctrl-Z", "\x1A", 0, k_device_line},
        {"only line ends", "\r\n\n\r\r\n", 0, "\r\n\n\r\r\n" + k_device_line},
        {"binary bytes kept as they are", binary, 0, binary + "\r\n" + k_device_line},
        {"65,512 bytes without a line end", no_line_ends(65512), 0, no_line_ends(65512) + "\r\n" + k_device_line},
        {"65,512 bytes ending in Ctrl-Z", no_line_ends(65511) + "\x1A", 0, no_line_ends(65511) + "\r\n" + k_device_line},
        {"65,513 bytes", no_line_ends(65513), 1, no_line_ends(65513)},
        {"65,513 bytes ending in Ctrl-Z", no_line_ends(65512) + "\x1A", 1, no_line_ends(65512) + "\x1A"},
    };
}

TEST(BadConfigSys, EditedWholeOrLeftAsItWas) {
    for (const ConfigCase& c : config_cases()) {
        InstallMachine m;
        m.a.write_file("QUAVOX.SYS", "sys");
        m.a.write_file("QUAVOX.COM", "com");
        m.c.write_file("CONFIG.SYS", c.before);
        int code = run_part(m, "C:\\QUAVOX", "1\r", [](Install& in) {
            edit_startup_file(in, 1);
            place_staged_file(in);
        });
        EXPECT_EQ(code, c.exit_code) << c.what;
        EXPECT_EQ(m.c.read_file("CONFIG.SYS"), c.after) << c.what;
        if (c.exit_code == 0) {
            EXPECT_NE(m.output().find("File C:\\CONFIG.SYS was modified"), std::string::npos) << c.what;
            EXPECT_EQ(m.c.read_file("QUAVOX/QUAVOX.SYS"), "sys") << c.what;
        } else {
            EXPECT_NE(m.output().find("\nERROR: not enough memory to run install\n"), std::string::npos) << c.what;
        }
        // Holds for the refused files too: the directory is there, and no working file is left in
        // the root.
        EXPECT_EQ(m.c.names(), (std::vector<std::string>{"CONFIG.SYS", "QUAVOX"})) << c.what;
    }
}

// C:'s folder goes while the first diskette is asked for. DOS asks
// "Abort, Retry, Fail?": Fail skips each file with its message; Abort ends
// the installer there. The diskette stays as it was.
TEST(HardDiskGoesAway, FailSkipsEveryFileAndAbortEndsTheInstaller) {
    for (char answer : {'f', 'a'}) {
        InstallMachine m;
        // The [Disk 1] line makes the installer ask for a diskette before the first file, which is
        // the moment the hook below waits for.
        m.a.write_file("INSTALL.DAT", "[Disk 1]\r\nREADME\r\nSUB\\B.TXT\r\n");
        m.a.write_file("README", "read me");
        m.a.write_file("SUB/B.TXT", "bee");
        // The new name is in the same parent folder, so a plain rename moves it there and back.
        const fs::path c = m.c.path(), away = m.c.str() + "-away";
        // Called while the installer waits for a key. The prompt must be the last thing written,
        // and the test for c makes the rename happen only once.
        m.t.frontend.on_idle_poll = [&] {
            if (install_test::ends_with(m.output(), " . . . press <ENTER> when ready") && fs::exists(c))
                fs::rename(c, away);
        };
        // The return answers the diskette prompt; the eight letters after it answer the drive
        // questions, which with 'f' can come more than once.
        int code = run_part(m, "C:\\QUAVOX", "\r" + std::string(8, answer), [](Install& in) { copy_distribution(in); });
        const std::string out = m.output();
        EXPECT_NE(out.find("\r\nNot ready reading drive C\r\nAbort, Retry, Fail?"), std::string::npos) << out;
        if (answer == 'f') {
            EXPECT_EQ(code, 0) << out;
            EXPECT_NE(out.find("\n Unable to create directory \\QUAVOX\n"), std::string::npos) << out;
            EXPECT_NE(out.find("\n Unable to create directory \\QUAVOX\\SUB\n"), std::string::npos) << out;
        } else {
            EXPECT_EQ(code, 1) << out;
            EXPECT_EQ(out.find("Unable"), std::string::npos) << out;
        }
        EXPECT_FALSE(fs::exists(c));  // nothing made in its place
        // Put back first, because the next check reads drive C: through its old path.
        fs::rename(away, c);
        EXPECT_TRUE(m.c.names("QUAVOX").empty());
        EXPECT_EQ(m.a.read_file("README"), "read me");
        EXPECT_EQ(m.a.read_file("SUB/B.TXT"), "bee");
    }
}

}  // namespace
