// QVOX.BAT: its bytes and where it goes, for hard-disk and diskette
// destinations, and the resident program copied beside it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "part_run.h"

namespace {

using namespace install;

using install_test::InstallMachine;
using install_test::run_part;

// The option text ends in CR LF, and text mode writes its LF as CR LF.
const std::string k_recommended = "QUAVOX.COM LPT1 IRQ7 VOICES4   PITCH\r\r\n";

// One installer run and what it must leave behind. dialogue_keys is typed in both runs of the
// test, more_keys only in the full one, since the dialogue-only run never reaches DOS's own
// question. start_drive counts from 0 for A:, and bat without a value means that no batch file may
// exist at bat_path.
struct BatchCase {
    const char* name;
    int start_drive;
    const char* destination;
    std::string dialogue_keys;
    std::string more_keys;  // for questions DOS itself asks
    char bat_drive;
    std::string bat_path;  // on bat_drive
    std::optional<std::string> bat;
    std::string said;         // after the dialogue's own output
    std::string com_copy_to;  // on C:; empty: copied nowhere
    std::function<void(InstallMachine&)> setup = nullptr;
};

// googletest finds this by argument-dependent lookup, so a failing case is shown by its name and
// not as the raw bytes of the struct.
void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

std::vector<BatchCase> batch_cases() {
    return {
        {"hard_disk", 0, "C:\\QUAVOX", "1\r", "", 'C', "QUAVOX/QVOX.BAT", k_recommended, "", "QUAVOX/QUAVOX.COM"},
        {"hard_disk_root", 0, "C:\\", "1\r", "", 'C', "QVOX.BAT", k_recommended, "", "QUAVOX.COM"},
        {"chosen_options", 0, "C:\\QUAVOX", "2\r2\r2\r2\r2\ry", "", 'C', "QUAVOX/QVOX.BAT",
         "QUAVOX.COM LPT2 IRQ5 VOICES2 NOPITCH\r\r\n", "", "QUAVOX/QUAVOX.COM"},
        {"diskette_destination_writes_on_the_start_drive_root", 0, "A:\\", "1\r", "", 'A', "QVOX.BAT", k_recommended,
         "", ""},
        {"diskette_destination_started_from_b", 1, "A:\\", "1\r", "", 'B', "QVOX.BAT", k_recommended, "", ""},
        {"earlier_batch_file_replaced", 0, "C:\\QUAVOX", "1\r", "", 'C', "QUAVOX/QVOX.BAT", k_recommended, "",
         "QUAVOX/QUAVOX.COM",
         [](InstallMachine& m) { m.c.write_file("QUAVOX/QVOX.BAT", "QUAVOX.COM LPT3 IRQ5 VOICES1 NOPITCH\r\r\n"); }},
        {"write_protected_diskette", 0, "A:\\", "1\r", "f", 'A', "QVOX.BAT", std::nullopt,
         "\r\nWrite protect error writing drive A\r\nAbort, Retry, Fail?f\r\n\nERROR: cannot open file A:\\QVOX.BAT\n",
         "",
         [](InstallMachine& m) {
             // The remount keeps the same host folder, so the QUAVOX.COM that prepare() put there
             // can still be read; only writing fails.
             pc::DriveConfig a;
             a.host_folder = m.a.str();
             a.read_only = true;
             m.t.machine.dos().mount(0, a);
         }},
        {"full_hard_disk_keeps_the_old_file", 0, "C:\\QUAVOX", "1\r", "", 'C', "QUAVOX/QVOX.BAT", "old\r\n",
         "\nERROR: cannot write file C:\\QUAVOX\\QVOX.BAT\n", "QUAVOX/QUAVOX.COM",
         [](InstallMachine& m) {
             m.c.write_file("QUAVOX/QVOX.BAT", "old\r\n");
             pc::DriveConfig c;
             c.host_folder = m.c.str();
             // Ten bytes hold the 3-byte "com" but not the 39-byte load line, so the program's
             // copy succeeds while the new batch file fails and the old one must survive.
             c.free_bytes = 10;
             m.t.machine.dos().mount(2, c);
         }},
    };
}

// Both machines of a test go through here, so that their dialogues run under equal conditions. The
// setup comes last, because it may remount a drive whose files are written before it.
void prepare(InstallMachine& m, const BatchCase& c) {
    m.a.write_file("QUAVOX.COM", "com");
    if (c.start_drive == 1) machine::dos_select_drive(m.t.machine, 1);
    // Calling an empty std::function throws, and most cases have no setup.
    if (c.setup) c.setup(m);
}

class BatchFile : public ::testing::TestWithParam<BatchCase> {};

TEST_P(BatchFile, WrittenWhereAndAsExpected) {
    const BatchCase& c = GetParam();
    // This reference run stops after the dialogue. Its output is the expected start of the full
    // run's output, so the cases need to spell out only what comes after it.
    InstallMachine dialogue_only;
    prepare(dialogue_only, c);
    run_part(dialogue_only, c.destination, c.dialogue_keys, option_dialogue);

    InstallMachine m;
    support::TempFolder& b = m.t.mount_temp(1);
    prepare(m, c);
    // The result is 0 for the write-protected and the full disk too: these failures show in the
    // text, not in the exit code.
    EXPECT_EQ(run_part(m, c.destination, c.dialogue_keys + c.more_keys,
                       [](Install& in) {
                           write_batch_file(in);
                           place_staged_file(in);
                       }),
              0);

    EXPECT_EQ(m.output(), dialogue_only.output() + c.said);
    support::TempFolder& bat_drive = c.bat_drive == 'A' ? m.a : c.bat_drive == 'B' ? b : m.c;
    EXPECT_EQ(bat_drive.exists(c.bat_path), c.bat.has_value());
    if (c.bat) {
        EXPECT_EQ(bat_drive.read_file(c.bat_path), *c.bat);
    }
    // Whichever way the case ends, no drive may keep a staged file, known by ".QV" in its name.
    // QVOX.BAT does not match, having no dot before its QV.
    for (support::TempFolder* f : {&m.a, &b, &m.c}) {
        for (const std::string& name : f->names()) EXPECT_EQ(name.find(".QV"), std::string::npos) << name;
    }
    if (c.com_copy_to.empty()) {
        // With a diskette destination nothing at all may appear on C:, not even a folder.
        EXPECT_TRUE(m.c.names().empty());
    } else {
        EXPECT_EQ(m.c.read_file(c.com_copy_to), "com");
    }
    EXPECT_FALSE(m.c.exists("QUAVOX/QUAVOX.SYS"));
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchFile, ::testing::ValuesIn(batch_cases()),
                         install_test::CaseName());

}  // namespace
