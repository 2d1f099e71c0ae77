// The installer on both machines: for the same answers, INSTALL.EXE in
// DOSBox and the host's install print the same text (DOS ends its lines
// with CR LF) and leave the same files on C:, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "dosbox.h"
#include "install_both.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using dostest::Files;

// One diskette: DOSBox cannot change diskettes while a program runs, so the
// list names a single one.
const Files k_diskette = {
    {"INSTALL.DAT", "[Disk 1]\r\nREADME\r\nQUAVOX.SYS\r\nQUAVOX.COM\r\nSOUNDS\\BEEP.QV1\r\n"},
    {"README", "Read me first.\r\n"},
    {"QUAVOX.SYS", std::string("MZ device driver\0\x01\x02", 19)},
    {"QUAVOX.COM", std::string("\xE9\x00\x00resident", 11)},
    {"SOUNDS/BEEP.QV1", std::string(300, '\x80')},
};

struct Case {
    const char* name;
    std::string keys;  // destination, a key, method, proceed, full system, Enter for the diskette
    Files c_drive;     // what C: holds before
    Files diskette_changes;
};

// Destination (the default), any key, the method, proceed with the
// recommended options, the full system, Enter at the diskette prompt.
std::string answers(const std::string& method) { return "\rx" + method + "\r1\ry\r"; }

// A start-up file of bytes lines of remarks, with an earlier load line
// after the first 40,000 bytes: larger than the program's own segment could hold.
std::string large_file(size_t bytes, const std::string& earlier_line) {
    std::string text;
    bool placed = earlier_line.empty();
    while (text.size() + 40 < bytes) {
        if (!placed && text.size() >= 40000) {
            text += earlier_line;
            placed = true;
        }
        text += "REM a line among many " + std::to_string(text.size()) + "\r\n";
    }
    return text + std::string(bytes - text.size() - 2, '.') + "\r\n";
}

const Case k_cases[] = {
    {"method_1_config_sys", answers("1"), {{"CONFIG.SYS", "FILES=20\r\nBUFFERS=30\r\n"}}, {}},
    {"method_1_replaces_an_earlier_line",
     answers("1"),
     {{"CONFIG.SYS", "FILES=20\r\ndevice=C:\\QUAVOX\\QUAVOX.SYS LPT2 IRQ5 VOICES2 NO PITCH\r\nBUFFERS=30\r\n"}},
     {}},
    {"method_1_config_sys_of_60000_bytes",
     answers("1"),
     {{"CONFIG.SYS", large_file(60000, "DEVICE=C:\\QUAVOX\\QUAVOX.SYS LPT2\r\n\r\n")}},
     {}},
    {"method_2_autoexec_bat_of_65512_bytes", answers("2"), {{"AUTOEXEC.BAT", large_file(65512, "")}}, {}},
    // One byte more than any buffer the edit may get: the memory message, and the file as it was.
    {"method_2_autoexec_bat_of_65513_bytes", answers("2"), {{"AUTOEXEC.BAT", large_file(65513, "")}}, {}},
    {"method_1_no_config_sys_yet", "\rx1\r1\ryy\r", {}, {}},  // one more question: create it?
    {"method_2_autoexec_bat", answers("2"), {{"AUTOEXEC.BAT", "@ECHO OFF\r\nPATH C:\\DOS\r\n"}}, {}},
    {"method_3_batch_file", answers("3"), {}, {}},
    {"rejected_reply", "\rx7\r3\r1\ry\r", {}, {}},
    // DOS cuts a name part to eight characters: C:\ABCDEFGHIJK is C:\ABCDEFGH.
    {"long_destination_name", "C:\\ABCDEFGHIJK\rx3\r1\ry\r", {}, {}},
    // DOS refuses to make a directory named with a trailing backslash; the
    // default is taken at the prompt again.
    {"destination_with_a_trailing_backslash", "C:\\QUAVOX\\\r" + answers("3"), {}, {}},
    // A long name is cut to eight characters on both machines, and the directory made.
    {"destination_of_60_characters", "C:\\" + std::string(60, 'D') + "\rx3\r1\ry\r", {}, {}},
    // The longest destination DOS takes: 79 characters after the drive,
    // the name cut to eight, the directory made.
    {"destination_of_78_characters_after_the_root", "C:\\" + std::string(78, 'E') + "\rx3\r1\ry\r", {}, {}},
    // One more, and DOS finds no such path: refused, and the default taken next.
    {"destination_of_79_characters_after_the_root", "C:\\" + std::string(79, 'E') + "\r" + answers("3"), {}, {}},
    // Longer than a typed line holds: cut at 254 characters, refused, and the default taken next.
    {"destination_of_260_characters", "C:\\" + std::string(260, 'D') + "\r" + answers("3"), {}, {}},
    // LPT2, IRQ5, 2 voices, no pitch shift, on a PC with LPT1 only: the
    // warning, then yes to the options and to the full system.
    {"chosen_options_and_a_missing_port",
     "\rx2\r2\r2\r2\r2\r2\ryy\r",
     {{"AUTOEXEC.BAT", "@ECHO OFF\r\n"}},
     {}},
    {"missing_file",
     answers("3"),
     {},
     {{"INSTALL.DAT", "[Disk 1]\r\nREADME\r\nSOUNDS\\GONE.QV1\r\nQUAVOX.COM\r\n"}}},
};

void lay_out(const support::TempFolder& root, const std::string& folder, const Files& files) {
    fs::create_directories(root.at(folder));
    for (const auto& [path, bytes] : files) root.write_file(folder + "/" + path, bytes);
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class InstallOnBothMachines : public dostest::NeedsDosBuildWithParam<Case> {};

TEST_P(InstallOnBothMachines, SameOutputSameFiles) {
    const Case& c = GetParam();
    Files diskette = k_diskette;
    for (const auto& [path, bytes] : c.diskette_changes) diskette[path] = bytes;
    support::TempFolder work;
    for (const char* machine : {"host", "dos"}) {
        lay_out(work, std::string(machine) + "/A", diskette);
        lay_out(work, std::string(machine) + "/C", c.c_drive);
    }

    dostest::DosBoxRun dos;
    dos.program = (dostest::dos_bin_dir() / "INSTALL.EXE").string();
    dos.a_folder = work.at("dos/A").string();
    dos.c_folder = work.at("dos/C").string();
    dos.timeout_seconds = 20;
    dostest::BothInstalls runs =
        dostest::compare_installs(c.keys, work.at("host/A").string(), work.at("host/C").string(), dos);
    EXPECT_EQ(runs.problem, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallOnBothMachines, ::testing::ValuesIn(k_cases),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// DOSBox can report a disk as full (mount -freesize 0) but never refuses a
// write, so the host's full disk, which does, has no twin there: on DOS
// only the space test before the full system is met.
using InstallOnDos = dostest::NeedsDosBuild;

TEST_F(InstallOnDos, ADestinationWithoutRoomRefusesTheFullSystem) {
    support::TempFolder work;
    lay_out(work, "A", k_diskette);
    lay_out(work, "C", {});
    dostest::DosBoxRun dos;
    dos.program = (dostest::dos_bin_dir() / "INSTALL.EXE").string();
    dos.keys = answers("3");
    dos.a_folder = work.at("A").string();
    dos.c_folder = work.at("C").string();
    dos.c_free_megabytes = 0;
    dos.start_drive = 'A';
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(dos);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    EXPECT_NE(on_dos.output.find("ERROR - Insufficient disk space for full system!\r\n        730 Kbytes are required"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(work.at("C/QUAVOX/SOUNDS")));
}

// INSTALL.EXE takes its files' full paths from DOS 3's function 60h: on an
// older DOS (DOSBox's VER SET) it says so at once and ends.
TEST_F(InstallOnDos, OnDosBeforeThreeItSaysWhatItNeedsAndEnds) {
    support::TempFolder work;
    lay_out(work, "A", k_diskette);
    dostest::DosBoxRun dos;
    dos.program = (dostest::dos_bin_dir() / "INSTALL.EXE").string();
    dos.start = {"ver set 2 11"};
    dos.a_folder = work.at("A").string();
    dos.start_drive = 'A';
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(dos);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    EXPECT_EQ(on_dos.output, "This program needs DOS 3.0 or later.\r\n");
    EXPECT_EQ(on_dos.exit_code, 1);
}

}  // namespace
