// Critical errors in DOSBox. DOSBox's DOS calls no interrupt 24h handler
// for any state a drive can be put in headless: a mounted folder that has
// gone and a CD-ROM drive (read-only) give error codes only; this DOSBox
// takes `mount -ro` without effect and mounts nothing for `imgmount -ro`,
// and an empty diskette drive or an ejected image needs its window's keys.
// These rows pin the codes and what LISTEN and INSTALL say then, beside
// what the emulated PC, which takes such a drive for one with nothing in
// it and raises "not ready", makes them say. The handlers' answers
// (ignore, retry, abort) and the vectors put back after an abort stay
// tested on the host alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dosbox.h"
#include "support/temp_folder.h"

namespace {

std::string bin(const char* name) { return dostest::dos_program(name); }

// Batch lines that mount X: on C:\GONE (its host folder given), then
// remove that folder behind X:'s back.
std::vector<std::string> vanished_x(const std::filesystem::path& gone) {
    return {"mount x \"" + gone.string() + "\"", "rd C:\\GONE"};
}

struct DriveCase {
    const char* name;
    bool cd_rom;  // else a folder that vanished
    const char* output;
};

void PrintTo(const DriveCase& c, std::ostream* os) { *os << c.name; }

// CRITCK's handler would answer abort: the program would end at the first call.
const DriveCase k_drives[] = {
    {"a_folder_that_vanished", false,
     "free space: ok 0\nfind: error 3\nopen: error 3\nopen to write: error 3\ncreate: error 3\nmd: error 3\n"
     "cd: error 3\nselect: current X:\n"},
    {"a_cd_rom_drive", true,
     "free space: ok 0\nfind: ok 0\nopen: ok 0\nopen to write: error 5\ncreate: error 2\nmd: error 3\n"
     "cd: ok 0\nselect: current X:\n"},
};

class CriticalErrorsInDosBox : public dostest::NeedsDosBuildWithParam<DriveCase> {};

TEST_P(CriticalErrorsInDosBox, NoneRaisedOnlyErrorCodes) {
    const DriveCase& c = GetParam();
    support::TempFolder work;
    work.make_folder("GONE");
    work.write_file("CD/FILE.TXT", "abc");
    dostest::DosBoxRun dos;
    dos.program = bin("CRITCK.EXE");
    dos.arguments = "X";
    dos.c_folder = work.str();
    dos.start = c.cd_rom ? std::vector<std::string>{"mount x \"" + work.at("CD").string() + "\" -t cdrom"}
                         : vanished_x(work.at("GONE"));
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(dos);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    EXPECT_EQ(on_dos.output, dostest::dos_text(c.output));
    EXPECT_EQ(on_dos.exit_code, 0);
}

INSTANTIATE_TEST_SUITE_P(Drives, CriticalErrorsInDosBox, ::testing::ValuesIn(k_drives),
                         [](const ::testing::TestParamInfo<DriveCase>& p) { return std::string(p.param.name); });

using ProgramsOnADriveThatVanished = dostest::NeedsDosBuild;

// LISTEN X:\ : DOSBox finds no such path; on the emulated PC the drive
// has no disk. Either way LISTEN ends with its message, and the vectors
// it hooked are as they were.
TEST_F(ProgramsOnADriveThatVanished, ListenSaysWhatItWasTold) {
    support::TempFolder work;
    work.make_folder("C/GONE");
    dostest::DosBoxRun dos;
    dos.program = bin("LISTEN.EXE");
    dos.arguments = "X:\\";
    dos.c_folder = work.at("C").string();
    dos.files = {bin("QUAVOX.COM"), bin("TSRCHECK.EXE")};
    dos.start = vanished_x(work.at("C/GONE"));
    dos.before = {"QUAVOX.COM BLASTER=NONE", "TSRCHECK.EXE VECTORS"};
    dos.after = {"D:\\TSRCHECK.EXE VECTORS >> D:\\AFTER.TXT"};
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(dos);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    EXPECT_EQ(on_dos.output, dostest::dos_text("\n\nERROR - Illegal directory path specified!\n"));
    EXPECT_EQ(on_dos.exit_code, 1);
    size_t vectors = on_dos.before_output.find("1B ");
    ASSERT_NE(vectors, std::string::npos) << on_dos.before_output;
    EXPECT_EQ(on_dos.after_output, on_dos.before_output.substr(vectors));

    dostest::HostRun host;
    host.argv = {std::string(QUAVOX_BIN_DIR) + "/listen", "X:\\"};
    host.environment = {"QUAVOX_DRIVE_C=" + work.at("C").string(), "QUAVOX_DRIVE_X=" + work.at("C/NONE").string(),
                        "QUAVOX_DRIVER=LPT1"};
    dostest::HostResult on_host = dostest::run_on_host(host);
    ASSERT_TRUE(on_host.problem.empty()) << on_host.problem;
    EXPECT_EQ(on_host.output, "\n\nERROR - Disk drive not ready\n");
    EXPECT_EQ(on_host.exit_code, 1);
}

// The destination X:\QUAVOX: DOSBox's drive answers its free space, so
// INSTALL goes on to make the directory, which DOSBox cannot; the emulated
// PC's drive test meets a drive with no disk.
TEST_F(ProgramsOnADriveThatVanished, InstallRefusesTheDestination) {
    const std::string keys = "X:\\QUAVOX\r\rx3\r1\ry\r";
    support::TempFolder work;
    for (const char* machine : {"dos", "host"}) {
        work.write_file(std::string(machine) + "/A/INSTALL.DAT", "[Disk 1]\r\nREADME\r\n");
        work.write_file(std::string(machine) + "/A/README", "Read me first.\r\n");
        work.make_folder(std::string(machine) + "/C");
    }
    work.make_folder("dos/C/GONE");
    dostest::DosBoxRun dos;
    dos.program = bin("INSTALL.EXE");
    dos.keys = keys;
    dos.a_folder = work.at("dos/A").string();
    dos.c_folder = work.at("dos/C").string();
    dos.start = vanished_x(work.at("dos/C/GONE"));
    dos.start_drive = 'A';
    dos.timeout_seconds = 20;
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(dos);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    // Each says its own, then the prompt again; what follows is the same.
    const std::string again = "\n\n\nDestination path [ C:\\QUAVOX ]: ";
    const std::string dos_said = dostest::dos_text("\nUnable to create directory \\QUAVOX" + again);
    const std::string host_said = "\nInvalid drive specified\n" + again;
    size_t on_dos_at = on_dos.output.find(dos_said);
    ASSERT_NE(on_dos_at, std::string::npos) << on_dos.output;

    dostest::HostRun host;
    host.argv = {std::string(QUAVOX_BIN_DIR) + "/install"};
    host.environment = {"QUAVOX_DRIVE_A=" + work.at("host/A").string(), "QUAVOX_DRIVE_C=" + work.at("host/C").string(),
                        "QUAVOX_DRIVE_X=" + work.at("host/C/NONE").string(), "QUAVOX_DEFAULT_DRIVE=A",
                        "QUAVOX_DRIVER=off", "QUAVOX_LPT=1"};
    host.input = keys;
    dostest::HostResult on_host = dostest::run_on_host(host);
    ASSERT_TRUE(on_host.problem.empty()) << on_host.problem;
    size_t on_host_at = on_host.output.find(host_said);
    ASSERT_NE(on_host_at, std::string::npos) << on_host.output;
    EXPECT_EQ(on_dos.output.substr(on_dos_at + dos_said.size()),
              dostest::dos_text(on_host.output.substr(on_host_at + host_said.size())));
    EXPECT_EQ(on_dos.exit_code, on_host.exit_code);
    EXPECT_EQ(dostest::read_tree(work.at("dos/C")), dostest::read_tree(work.at("host/C")));
}

}  // namespace
