// A run cut short at any DOS call loses nothing. Killed (as by SIGKILL or a
// power cut), it leaves the user's start-up file, old or new, findable, and
// the next run puts a file set aside back before anything else. Stopped by
// a signal, it leaves through its Ctrl-C path: the old file as it was, no
// staged file and no half-copied one.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "install_machine.h"
#include "part_run.h"

namespace {

using namespace install;

using install_test::count_of;
using install_test::InstallMachine;

const std::string k_driver(300, 'd');
// Larger than the copy buffer, so that a copy takes several reads and writes.
const std::string k_readme(40000, 'r');

struct ReplacedFile {
    const char* name;
    const char* typed;      // a whole run, destination C:\QUAVOX
    const char* host_path;  // on C:
    const char* dos_name;   // as the installer names it
    std::string old_text;
    std::string new_text;
    const char* put_back_before;  // the run's first text after the file's place is known
};

// Before the introduction: the start-up files on C: are put back first of all.
const char* const k_first_text = "QUAVOX STEREO SOFTWARE INSTALLATION";

void PrintTo(const ReplacedFile& f, std::ostream* os) { *os << f.name; }

std::vector<ReplacedFile> replaced_files() {
    return {
        {"config_sys", "\rx1\r1\ry\r", "CONFIG.SYS", "C:\\CONFIG.SYS",
         "FILES=20\r\nDEVICE=C:\\OLD\\QUAVOX.SYS LPT1 IRQ7 VOICES4   PITCH\r\nBUFFERS=30\r\n",
         "FILES=20\r\nBUFFERS=30\r\ndevice=C:\\QUAVOX\\QUAVOX.SYS LPT1 IRQ7 VOICES4   PITCH\r\n", k_first_text},
        {"autoexec_bat", "\rx2\r1\ry\r", "AUTOEXEC.BAT", "C:\\AUTOEXEC.BAT",
         "@ECHO OFF\r\nC:\\OLD\\QUAVOX.COM LPT1 IRQ7 VOICES4   PITCH\r\nPROMPT $P$G\r\n",
         "@ECHO OFF\r\nPROMPT $P$G\r\nC:\\QUAVOX\\QUAVOX.COM LPT1 IRQ7 VOICES4   PITCH\r\n", k_first_text},
        {"qvox_bat", "\rx3\r1\ry\r", "QUAVOX/QVOX.BAT", "C:\\QUAVOX\\QVOX.BAT",
         "QUAVOX.COM LPT2 IRQ5 VOICES2 NOPITCH\r\r\n", "QUAVOX.COM LPT1 IRQ7 VOICES4   PITCH\r\r\n",
         "In order to run application programs"},
    };
}

// F's installation from a diskette onto a C: with F's old text, cut short
// after CALLS DOS calls by the front end's CUT (a kill, or a stop as a
// signal asks it); the machine stays for a look at what the cut left.
int run_cut_short(InstallMachine& m, const ReplacedFile& f, long support::ScriptedFrontend::*cut, long calls) {
    m.a.write_file("QUAVOX.SYS", k_driver);
    m.a.write_file("QUAVOX.COM", k_driver);
    m.a.write_file("INSTALL.DAT", "[Disk 1]\r\nREADME\r\n");
    m.a.write_file("README", k_readme);
    m.c.write_file(f.host_path, f.old_text);
    m.t.frontend.*cut = calls;
    return m.run(f.typed);
}

std::string aside_of(const std::string& host_path, const char* extension) {
    return host_path.substr(0, host_path.rfind('.')) + extension;
}

// Whatever is left of the set-up's files with a name of ours beside it.
std::vector<std::string> leftovers(const support::TempFolder& c) {
    std::vector<std::string> found;
    for (const char* folder : {"", "QUAVOX"}) {
        for (const std::string& name : c.names(folder))
            if (name.find(".QV") != std::string::npos) found.push_back(std::string(folder) + "/" + name);
    }
    return found;
}

class KilledInstall : public ::testing::TestWithParam<ReplacedFile> {};

TEST_P(KilledInstall, AtEveryDosCallTheUsersFileIsFoundAndTheNextRunMendsIt) {
    const ReplacedFile& f = GetParam();
    const std::string aside = aside_of(f.host_path, ".QV~");
    int cases_with_the_file_aside = 0;
    for (long calls = 0;; ++calls) {
        InstallMachine m;
        int code = run_cut_short(m, f, &support::ScriptedFrontend::kill_after_dos_calls, calls);
        if (code != 137) {
            // The whole run fitted in this many calls: nothing was left to kill.
            EXPECT_EQ(code, 0) << m.output();
            EXPECT_EQ(m.c.read_file(f.host_path), f.new_text);
            break;
        }

        // At the kill: the user's file is its name, or set aside beside it; whole, old or new.
        bool in_place = m.c.exists(f.host_path);
        std::string found = in_place ? m.c.read_file(f.host_path) : m.c.read_file(aside);
        EXPECT_TRUE(found == f.old_text || found == f.new_text) << "killed after " << calls << " calls: " << found;
        bool set_aside = !in_place && m.c.exists(aside);
        cases_with_the_file_aside += set_aside;

        // The next run, from the diskette again, mends what was cut short and then succeeds.
        m.t.frontend.start_afresh();
        machine::dos_select_drive(m.t.machine, 0);
        EXPECT_EQ(m.run(f.typed), 0) << "killed after " << calls << " calls\n" << m.output();
        const std::string put_back = std::string("\n File ") + f.dos_name + " was put back from ";
        EXPECT_EQ(count_of(m.output(), put_back), set_aside ? 1 : 0) << "killed after " << calls << " calls";
        if (set_aside) {
            EXPECT_LT(m.output().find(put_back), m.output().find(f.put_back_before)) << m.output();
        }
        EXPECT_EQ(m.c.read_file(f.host_path), f.new_text) << "killed after " << calls << " calls\n" << m.output();
        EXPECT_EQ(leftovers(m.c), std::vector<std::string>{}) << "killed after " << calls << " calls";
        if (HasFailure()) break;
    }
    // The kills fell between the two renames at least once.
    EXPECT_GE(cases_with_the_file_aside, 1);
}

INSTANTIATE_TEST_SUITE_P(Files, KilledInstall, ::testing::ValuesIn(replaced_files()), install_test::CaseName());

class StoppedInstall : public ::testing::TestWithParam<ReplacedFile> {};

TEST_P(StoppedInstall, AtEveryDosCallTheRunLeavesThroughItsBreakPath) {
    const ReplacedFile& f = GetParam();
    int stopped_with_the_file_staged = 0;
    for (long calls = 1;; ++calls) {
        InstallMachine m;
        int code = run_cut_short(m, f, &support::ScriptedFrontend::stop_after_dos_calls, calls);
        const std::string& out = m.output();
        std::string now = m.c.read_file(f.host_path);
        if (code == 0) {
            EXPECT_EQ(now, f.new_text);
            break;
        }
        EXPECT_EQ(code, 1) << "stopped after " << calls << " calls\n" << out;
        EXPECT_TRUE(install_test::ends_with(out, "^C\n")) << "stopped after " << calls << " calls\n" << out;
        // Either the run had put the new file in place, or the old one is there as it was.
        EXPECT_TRUE(now == f.old_text || now == f.new_text) << "stopped after " << calls << " calls";
        const std::string left = std::string("\n File ") + f.dos_name + " was left as it was\n";
        // Once the file is staged (for a start-up file, once it is said to be modified), a stop says it stays.
        bool staged = out.find("was modified") != std::string::npos;
        if (staged && now == f.old_text) {
            EXPECT_EQ(count_of(out, left), 1) << "stopped after " << calls << " calls";
        }
        if (now == f.old_text && count_of(out, left) == 1) ++stopped_with_the_file_staged;
        EXPECT_EQ(leftovers(m.c), std::vector<std::string>{}) << "stopped after " << calls << " calls";
        // A copied file is whole or not there.
        for (const char* name : {"QUAVOX.SYS", "QUAVOX.COM", "README"}) {
            std::string path = std::string("QUAVOX/") + name;
            if (m.c.exists(path)) {
                EXPECT_EQ(m.c.read_file(path), m.a.read_file(name)) << path << " after " << calls;
            }
        }
        if (HasFailure()) break;
    }
    EXPECT_GE(stopped_with_the_file_staged, 1);
}

INSTANTIATE_TEST_SUITE_P(Files, StoppedInstall, ::testing::ValuesIn(replaced_files()), install_test::CaseName());

}  // namespace
