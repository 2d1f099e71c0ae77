// A run that fails, wherever it fails after the driver set-up, leaves the
// start-up file (or QVOX.BAT) as it was, byte for byte, and says so in one
// line; the PC that found its driver before the run still finds it.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "install_machine.h"

namespace {

using namespace install;

using install_test::first_missing_in_order;
using install_test::InstallMachine;

// The old line loads a driver from C:\OLD, which the main test puts there. A failed run that left
// a line for C:\QUAVOX instead would lose a working driver.
const std::string k_old_config = "FILES=20\r\nDEVICE=C:\\OLD\\QUAVOX.SYS LPT1 IRQ7 VOICES4   PITCH\r\n";
const std::string k_old_autoexec = "@ECHO OFF\r\nC:\\OLD\\QUAVOX.COM LPT1 IRQ7 VOICES4   PITCH\r\n";
// These options differ from the recommended LPT1, IRQ7 and four voices, so a rewritten file cannot
// pass for the old one.
const std::string k_old_batch = "QUAVOX.COM LPT2 IRQ5 VOICES2 NOPITCH\r\r\n";
const std::string k_driver(300, 'd');  // more than a drive limited to 200 bytes takes

struct FailedCase {
    const char* name;
    // Enter takes C:\QUAVOX, any key leaves the explanation, then come the load method, 1 for the
    // recommended options and, if the run gets that far, y or n for the full system.
    std::string typed;  // from the destination prompt on
    // It may be null when the standard files are all the case needs.
    std::function<void(InstallMachine&)> setup;
    const char* file;  // the set-up's file, as the installer names it
    // These texts must appear in this order, before the closing line that names the file.
    std::vector<std::string> said;
};

// GoogleTest uses this to print a failing case by its name instead of its raw bytes.
void PrintTo(const FailedCase& c, std::ostream* os) { *os << c.name; }

// Mounts C: again on the same host folder, so files already written stay there and only the free
// space changes.
void limit_c(InstallMachine& m, int64_t free_bytes) {
    pc::DriveConfig c;
    c.host_folder = m.c.str();
    c.free_bytes = free_bytes;
    m.t.machine.dos().mount(2, c);
}

// Lays out a diskette that can install completely, with README as the one file INSTALL.DAT lists;
// each case then takes something away or limits a drive.
void write_diskette_and_config(InstallMachine& m) {
    m.a.write_file("QUAVOX.SYS", k_driver);
    m.a.write_file("QUAVOX.COM", k_driver);
    m.a.write_file("INSTALL.DAT", "[Disk 1]\r\nREADME\r\n");
    m.a.write_file("README", "read me");
    m.c.write_file("CONFIG.SYS", k_old_config);
}

const char* const k_no_room = "\n\nERROR - Insufficient disk space!\n";
const char* const k_config = "C:\\CONFIG.SYS";

std::vector<FailedCase> failed_cases() {
    // Free space decides how far a run gets: 200 bytes cannot hold one 300-byte driver file, while
    // 2000 hold both and then fail the check for the full system. The load method typed after the
    // x picks the file at stake: 1 for CONFIG.SYS, 2 for AUTOEXEC.BAT, 3 for QVOX.BAT.
    return {
        {"no_room_for_the_driver_files_config_sys", "\rx1\r1\r", [](InstallMachine& m) { limit_c(m, 200); }, k_config,
         {"File C:\\CONFIG.SYS was modified", k_no_room}},
        {"no_room_for_the_driver_files_autoexec_bat", "\rx2\r1\r", [](InstallMachine& m) { limit_c(m, 200); },
         "C:\\AUTOEXEC.BAT", {"File C:\\AUTOEXEC.BAT was modified", k_no_room}},
        {"no_room_for_the_driver_files_qvox_bat", "\rx3\r1\r", [](InstallMachine& m) { limit_c(m, 200); },
         "C:\\QUAVOX\\QVOX.BAT", {k_no_room}},
        {"read_only_destination_answered_with_fail", "D:\\QUAVOX\rx1\r1\rffn",
         [](InstallMachine& m) {
             // Each driver file draws its own write-protect question, so the script has two f's
             // before the n.
             pc::DriveConfig d;
             d.read_only = true;
             // The directory has to exist beforehand: on a write-protected disk the run could not
             // make it, and would never reach the copying.
             m.t.mount_temp(3, d).make_folder("QUAVOX");
         },
         k_config,
         {"File C:\\CONFIG.SYS was modified", "Write protect error writing drive D\r\nAbort, Retry, Fail?f",
          "\n Cannot open file \\QUAVOX\\QUAVOX.SYS\n", "\n Cannot open file \\QUAVOX\\QUAVOX.COM\n",
          "entire QUAVOX system? [y/n]: n"}},
        {"missing_driver_file_on_the_diskette", "\rx1\r1\rn",
         [](InstallMachine& m) { std::filesystem::remove(m.a.at("QUAVOX.SYS")); }, k_config,
         {"File C:\\CONFIG.SYS was modified", "\n File A:QUAVOX.SYS not found\n", "entire QUAVOX system? [y/n]: n"}},
        {"missing_resident_program_autoexec_bat", "\rx2\r1\rn",
         [](InstallMachine& m) { std::filesystem::remove(m.a.at("QUAVOX.COM")); }, "C:\\AUTOEXEC.BAT",
         {"File C:\\AUTOEXEC.BAT was modified", "\n File A:QUAVOX.COM not found\n", "entire QUAVOX system? [y/n]: n"}},
        {"ctrl_c_at_the_diskette_prompt", "\rx1\r1\ry\x03", nullptr, k_config,
         {"File C:\\CONFIG.SYS was modified", "diskette with label DISK1"}},
        {"no_room_for_the_full_system", "\rx1\r1\ry", [](InstallMachine& m) { limit_c(m, 2000); }, k_config,
         {"File C:\\CONFIG.SYS was modified", "\nInstallation aborted.\n"}},
        {"install_dat_missing", "\rx1\r1\ry", [](InstallMachine& m) { std::filesystem::remove(m.a.at("INSTALL.DAT")); },
         k_config, {"File C:\\CONFIG.SYS was modified", "\n File INSTALL.DAT not found . . ."}},
    };
}

class FailedInstall : public ::testing::TestWithParam<FailedCase> {};

TEST_P(FailedInstall, LeavesTheStartupFilesAsTheyWere) {
    const FailedCase& c = GetParam();
    InstallMachine m;
    write_diskette_and_config(m);
    m.c.write_file("AUTOEXEC.BAT", k_old_autoexec);
    m.c.write_file("OLD/QUAVOX.SYS", "old driver");
    m.c.write_file("OLD/QUAVOX.COM", "old driver");
    m.c.write_file("QUAVOX/QVOX.BAT", k_old_batch);
    // The set-up comes after the files are written, because it may remove one of them or limit the
    // space on C:.
    if (c.setup) c.setup(m);

    EXPECT_EQ(m.run(c.typed), 1);

    // The case is const, so the closing line is added to a copy. Being last, it must come after
    // every other message.
    std::vector<std::string> said = c.said;
    said.push_back(std::string("\n File ") + c.file + " was left as it was\n");
    const std::string& out = m.output();
    // The result is the first text not found in its turn, and empty when all were found.
    EXPECT_EQ(first_missing_in_order(out, said), "") << out;
    EXPECT_EQ(out.find("Installation complete."), std::string::npos) << out;
    EXPECT_EQ(out.find("Reboot"), std::string::npos) << out;
    // All three files are compared in each case, not only the one the load method chose, so a
    // change to the wrong file shows as well.
    EXPECT_EQ(m.c.read_file("CONFIG.SYS"), k_old_config);
    EXPECT_EQ(m.c.read_file("AUTOEXEC.BAT"), k_old_autoexec);
    EXPECT_EQ(m.c.read_file("QUAVOX/QVOX.BAT"), k_old_batch);
    EXPECT_EQ(m.c.read_file("OLD/QUAVOX.SYS"), "old driver");
    // The exact list shows that nothing extra was left in the root of C:.
    EXPECT_EQ(m.c.names(), (std::vector<std::string>{"AUTOEXEC.BAT", "CONFIG.SYS", "OLD", "QUAVOX"}));
    // QVOX.BAT itself passes, since its dot stands after the QV.
    for (const std::string& name : m.c.names("QUAVOX")) EXPECT_EQ(name.find(".QV"), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedInstall, ::testing::ValuesIn(failed_cases()),
                         install_test::CaseName());

// A file the run would have made is not there after a failed run, and
// nothing is said of leaving it: there was nothing to leave.
TEST(FailedInstall, AFileThatDidNotExistIsNotSaidToBeLeftAsItWas) {
    struct NewFile {
        const char* name;
        // With no CONFIG.SYS or AUTOEXEC.BAT the set-up asks one question more, which the y
        // answers; QVOX.BAT is made without asking.
        std::string typed;
        const char* host_path;
    } cases[] = {
        {"config_sys_created", "\rx1\r1\ry", "CONFIG.SYS"},
        {"autoexec_bat_created", "\rx2\r1\ry", "AUTOEXEC.BAT"},
        {"qvox_bat", "\rx3\r1\r", "QUAVOX/QVOX.BAT"},
    };
    for (const NewFile& c : cases) {
        InstallMachine m;
        write_diskette_and_config(m);
        // The shared set-up writes this file, so it has to go before the run for the file to count
        // as new.
        std::filesystem::remove(m.c.at("CONFIG.SYS"));
        limit_c(m, 200);

        EXPECT_EQ(m.run(c.typed), 1) << c.name;
        EXPECT_NE(m.output().find(k_no_room), std::string::npos) << c.name << "\n" << m.output();
        EXPECT_EQ(m.output().find("left as it was"), std::string::npos) << c.name << "\n" << m.output();
        EXPECT_FALSE(m.c.exists(c.host_path)) << c.name;
        for (const std::string& name : m.c.names("QUAVOX")) EXPECT_EQ(name.find(".QV"), std::string::npos) << name;
        // The destination directory made by the run stays behind; only the files are taken back.
        EXPECT_EQ(m.c.names(), std::vector<std::string>{"QUAVOX"}) << c.name;
    }
}

// The same machine with nothing failing: the set-up's file changes only now,
// and the messages come in their usual order.
TEST(FailedInstall, SucceedingRunReplacesTheFileAtItsEnd) {
    InstallMachine m;
    write_diskette_and_config(m);
    // With the directory already there, no message about creating it and no pause come into the
    // run.
    m.c.make_folder("QUAVOX");

    // The y asks for the full system, and the last Enter answers the prompt for the diskette.
    EXPECT_EQ(m.run("\rx1\r1\ry\r"), 0);
    EXPECT_EQ(first_missing_in_order(m.output(), {"\n\n\n  File C:\\CONFIG.SYS was modified\n",
                                                  "diskette with label DISK1", "\n\nInstallation complete.\n",
                                                  "Reboot your computer"}),
              "");
    EXPECT_EQ(m.output().find("left as it was"), std::string::npos);
    // The old DEVICE line is replaced in its place by one for the new directory, and FILES=20 is
    // kept.
    EXPECT_EQ(m.c.read_file("CONFIG.SYS"), "FILES=20\r\ndevice=C:\\QUAVOX\\QUAVOX.SYS LPT1 IRQ7 VOICES4   PITCH\r\n");
    EXPECT_EQ(m.c.names(), (std::vector<std::string>{"CONFIG.SYS", "QUAVOX"}));
    // README arrives through the list in INSTALL.DAT, which is not copied itself.
    EXPECT_EQ(m.c.names("QUAVOX"), (std::vector<std::string>{"QUAVOX.COM", "QUAVOX.SYS", "README"}));
}

// The driver file that the written line does not name may be missing: it
// is said, and the run goes on to its end with the line that loads the other.
TEST(FailedInstall, ADriverFileTheLineDoesNotNameIsNotASetUpFailure) {
    struct OtherDriver {
        const char* name;
        std::string typed;
        const char* missing;
        const char* file;
        std::string line;
    } cases[] = {
        {"autoexec_bat_without_the_device_driver", "\rx2\r1\rn", "QUAVOX.SYS", "AUTOEXEC.BAT",
         "@ECHO OFF\r\nC:\\QUAVOX\\QUAVOX.COM LPT1 IRQ7 VOICES4   PITCH\r\n"},
        {"config_sys_without_the_resident_program", "\rx1\r1\rn", "QUAVOX.COM", "CONFIG.SYS",
         "FILES=20\r\ndevice=C:\\QUAVOX\\QUAVOX.SYS LPT1 IRQ7 VOICES4   PITCH\r\n"},
    };
    for (const OtherDriver& c : cases) {
        SCOPED_TRACE(c.name);
        InstallMachine m;
        write_diskette_and_config(m);
        m.c.write_file("AUTOEXEC.BAT", k_old_autoexec);
        std::filesystem::remove(m.a.at(c.missing));

        // The exit code is 0 although a driver file was reported missing, because the start-up
        // line loads the other one.
        EXPECT_EQ(m.run(c.typed), 0) << m.output();
        EXPECT_NE(m.output().find(std::string("\n File A:") + c.missing + " not found\n"), std::string::npos)
            << m.output();
        EXPECT_NE(m.output().find("Reboot your computer"), std::string::npos) << m.output();
        EXPECT_EQ(m.c.read_file(c.file), c.line);
        // Exactly one of the two is removed, so the other must be the only file in the
        // destination.
        const char* present = std::string(c.missing) == "QUAVOX.SYS" ? "QUAVOX.COM" : "QUAVOX.SYS";
        EXPECT_EQ(m.c.names("QUAVOX"), std::vector<std::string>{present});
    }
}

}  // namespace
