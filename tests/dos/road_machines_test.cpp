// The road a user takes on DOS, in DOSBox: INSTALL from the diskette with
// chosen driver options writes the load line (method 2, AUTOEXEC.BAT) or
// QVOX.BAT (method 3) and copies the real QUAVOX.COM; then, as after a
// reboot, running that line loads the driver with those options, LISTEN
// finds it and plays a sound of the installed ones (silently).
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "dosbox.h"
#include "driver/driver.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string bin(const char* name) { return dostest::dos_program(name); }

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A second of 11025 Hz mono, 8-bit.
std::string a_sound() {
    driver::SoundHeader h;
    h.kind = driver::k_sound_kind;
    h.rate = 11025;
    h.length = 11025;
    h.frames = 11025;
    uint8_t header[driver::k_sound_header_bytes];
    driver::sound_header_to_bytes(h, header);
    std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
    for (int i = 0; i < h.length; ++i) bytes += char(0x80 + (i % 16));
    return bytes;
}

struct RoadCase {
    const char* name;
    const char* method;
    std::vector<std::string> load;  // what the user runs after the reboot
    const char* installed_file;     // what INSTALL wrote, on C:
    const char* installed_line;
};

void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.name; }

const RoadCase k_roads[] = {
    {"autoexec_bat_line",
     "2",
     {"CALL C:\\AUTOEXEC.BAT"},
     "AUTOEXEC.BAT",
     "@ECHO OFF\r\nC:\\QUAVOX\\QUAVOX.COM LPT2 IRQ5 VOICES2 NOPITCH\r\n"},
    {"qvox_bat",
     "3",
     {"C:", "CD \\QUAVOX", "CALL QVOX.BAT"},
     "QUAVOX/QVOX.BAT",
     "QUAVOX.COM LPT2 IRQ5 VOICES2 NOPITCH\r\r\n"},
};

class Road : public ::testing::TestWithParam<RoadCase> {};

TEST_P(Road, InstallThenTheLoadLineThenListen) {
    const RoadCase& c = GetParam();
    support::TempFolder work;
    work.write_file("A/INSTALL.DAT", "[Disk 1]\r\nQUAVOX.SYS\r\nQUAVOX.COM\r\nSOUNDS\\ROAD.QV1\r\n");
    fs::copy_file(bin("QUAVOX.COM"), work.at("A/QUAVOX.COM"));
    fs::copy_file(bin("QUAVOX.SYS"), work.at("A/QUAVOX.SYS"));
    work.write_file("A/SOUNDS/ROAD.QV1", a_sound());
    work.write_file("C/AUTOEXEC.BAT", "@ECHO OFF\r\n");

    // The options chosen one by one: LPT2 (missing here, said and taken),
    // IRQ5, two voices, no pitch shifting; then the full system.
    dostest::DosBoxRun install;
    install.program = bin("INSTALL.EXE");
    install.keys = std::string("\rx") + c.method + "\r2\r2\r2\r2\r2\ryy\r";
    install.a_folder = work.at("A").string();
    install.c_folder = work.at("C").string();
    install.start_drive = 'A';
    dostest::DosBoxResult installed = dostest::run_in_dosbox(install);
    ASSERT_TRUE(installed.finished) << installed.problem;
    ASSERT_EQ(read_all(work.at(std::string("C/") + c.installed_file)), c.installed_line) << installed.output;
    ASSERT_EQ(read_all(work.at("C/QUAVOX/QUAVOX.COM")), read_all(bin("QUAVOX.COM")));

    // The PC again, as after a reboot: the load line, then LISTEN on the
    // installed sounds (Enter plays the first, Esc ends), then a client.
    dostest::DosBoxRun road;
    road.program = bin("LISTEN.EXE");
    road.arguments = "C:\\QUAVOX\\SOUNDS";
    road.input = "\r\x1b";
    road.c_folder = work.at("C").string();
    road.start = c.load;
    road.files = {bin("DRVCHECK.EXE")};
    road.after = {"D:\\DRVCHECK.EXE >> D:\\AFTER.TXT"};
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(road);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    EXPECT_EQ(on_dos.output.find("is not loaded"), std::string::npos) << on_dos.output;
    EXPECT_EQ(on_dos.exit_code, 0);
    // The driver has the chosen options, and its timer was set for the
    // sound LISTEN played.
    EXPECT_NE(on_dos.after_output.find("values 2 5 2 0 101 127\r\n"), std::string::npos) << on_dos.after_output;
    EXPECT_NE(on_dos.after_output.find("load: playing 0 level 127 engaged 0 rate 11025 "), std::string::npos)
        << on_dos.after_output;
}

INSTANTIATE_TEST_SUITE_P(Methods, Road, ::testing::ValuesIn(k_roads),
                         [](const ::testing::TestParamInfo<RoadCase>& p) { return std::string(p.param.name); });

}  // namespace
