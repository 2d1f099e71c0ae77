// The demo distribution installed whole, as a user would: the driver loaded
// from AUTOEXEC.BAT, the recommended options, both diskettes. Checks every
// file written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "install_machine.h"
#include "support/demo_distribution.h"
#include "support/host_file.h"

namespace {

using namespace install;

namespace fs = std::filesystem;
using install_test::first_missing_in_order;
using install_test::InstallMachine;

// Each diskette is a folder under this path, named after its label, so the label the installer
// prints is also the name to mount.
const fs::path k_distribution = support::demo_distribution();

std::string host_file(const fs::path& p) { return support::host_file_text(p); }

// A directory iterator promises no order, so the names are sorted here and can then be compared
// with the listing of the DOS drive. Folders such as SOUNDS are listed along with the files.
std::vector<std::string> host_names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Mounting on drive 0 takes the place of the temporary folder that InstallMachine put in A:. The
// mount is read-only because the folder is the built distribution itself, not a copy made for the
// test.
void insert_diskette(InstallMachine& m, const char* label) {
    pc::DriveConfig disk;
    disk.host_folder = (k_distribution / label).string();
    disk.read_only = true;
    m.t.machine.dos().mount(0, disk);
}

TEST(FullInstall, DemoDistributionWithAutoexecBat) {
    ASSERT_TRUE(fs::is_directory(k_distribution / "DISK1")) << "the build lays out " << k_distribution;
    if (!support::demo_distribution_has("QUAVOX.COM")) GTEST_SKIP() << "the demo diskettes have no driver: no DOS build";
    InstallMachine m;
    insert_diskette(m, "DISK1");
    m.c.write_file("AUTOEXEC.BAT", "@ECHO OFF\r\nPATH C:\\DOS\r\n");
    // The diskette asked for goes into the drive while the prompt waits.
    const std::string ask = "diskette with label DISK2 \n . . . press <ENTER> when ready";
    // The request is the last thing printed only while its prompt waits, so comparing the tail
    // picks the right moment. The size test comes first because the subtraction would wrap around
    // while the output is still shorter than the request.
    m.t.frontend.on_idle_poll = [&m, &ask] {
        const std::string& out = m.output();
        if (out.size() >= ask.size() && out.compare(out.size() - ask.size(), ask.size(), ask) == 0)
            insert_diskette(m, "DISK2");
    };

    // The keys are Enter for the default destination, any key, 2 for AUTOEXEC.BAT, 1 for the
    // recommended options, y for the full system, and Enter for each of the two diskettes.
    EXPECT_EQ(m.run("\rx2\r1\ry\r\r"), 0);
    EXPECT_EQ(first_missing_in_order(m.output(), {"\n\n\n  File C:\\AUTOEXEC.BAT was modified\n",
                                                  "Please insert in drive A: diskette with label DISK1 \n",
                                                  "Please insert in drive A: diskette with label DISK2 \n",
                                                  "\n\nInstallation complete.\n", "Reboot your computer"}),
              "");
    // Only a driver file that the diskettes lack, if any.
    EXPECT_EQ(support::not_found_lines(m.output()), support::driver_files_not_found());

    EXPECT_EQ(m.c.read_file("AUTOEXEC.BAT"), "@ECHO OFF\r\nPATH C:\\DOS\r\nC:\\QUAVOX\\QUAVOX.COM LPT1 IRQ7 VOICES4   PITCH\r\n");
    EXPECT_EQ(m.c.names(), (std::vector<std::string>{"AUTOEXEC.BAT", "QUAVOX"}));
    std::vector<std::string> installed;
    // SOUNDS is a folder, so only its name is noted here and its files are compared further down.
    // The names arrive sorted, which lets the collected list be compared directly with the
    // installed folder.
    for (const std::string& name : host_names(k_distribution / "DISK1")) {
        if (!support::installed_from_diskette(name)) continue;
        installed.push_back(name);
        if (name != "SOUNDS") {
            EXPECT_EQ(m.c.read_file("QUAVOX/" + name), host_file(k_distribution / "DISK1" / name)) << name;
        }
    }
    EXPECT_EQ(m.c.names("QUAVOX"), installed);

    std::vector<std::string> sounds;
    for (const char* disk : {"DISK1", "DISK2"}) {
        for (const std::string& name : host_names(k_distribution / disk / "SOUNDS")) {
            sounds.push_back(name);
            EXPECT_EQ(m.c.read_file("QUAVOX/SOUNDS/" + name), host_file(k_distribution / disk / "SOUNDS" / name))
                << name;
        }
    }
    // Each diskette's names were sorted by themselves, so the joined list has to be sorted again
    // before it can match the one folder that receives both sets.
    std::sort(sounds.begin(), sounds.end());
    EXPECT_EQ(m.c.names("QUAVOX/SOUNDS"), sounds);
}

}  // namespace
