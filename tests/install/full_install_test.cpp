// The demo distribution installed whole, as a user would: method 1, the
// recommended options, both diskettes. Checks every file written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "install_machine.h"
#include "support/host_file.h"

namespace {

using namespace install;

namespace fs = std::filesystem;
using install_test::first_missing_in_order;
using install_test::InstallMachine;

const fs::path k_distribution = fs::path(QUAVOX_SAMPLES_DIR) / "distribution";

std::string host_file(const fs::path& p) { return support::host_file_text(p); }

std::vector<std::string> host_names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

void insert_diskette(InstallMachine& m, const char* label) {
    pc::DriveConfig disk;
    disk.host_folder = (k_distribution / label).string();
    disk.read_only = true;
    m.t.machine.dos().mount(0, disk);
}

TEST(FullInstall, DemoDistributionWithConfigSys) {
    ASSERT_TRUE(fs::is_directory(k_distribution / "DISK1")) << "the build lays out " << k_distribution;
    InstallMachine m;
    insert_diskette(m, "DISK1");
    m.c.write_file("CONFIG.SYS", "FILES=20\r\nBUFFERS=20\r\n");
    // The diskette asked for goes into the drive while the prompt waits.
    const std::string ask = "diskette with label DISK2 \n . . . press <ENTER> when ready";
    m.t.frontend.on_idle_poll = [&m, &ask] {
        const std::string& out = m.output();
        if (out.size() >= ask.size() && out.compare(out.size() - ask.size(), ask.size(), ask) == 0)
            insert_diskette(m, "DISK2");
    };

    EXPECT_EQ(m.run("\rx1\r1\ry\r\r"), 0);
    EXPECT_EQ(first_missing_in_order(m.output(), {"\n\n\n  File C:\\CONFIG.SYS was modified\n",
                                                  "Please insert in drive A: diskette with label DISK1 \n",
                                                  "Please insert in drive A: diskette with label DISK2 \n",
                                                  "\n\nInstallation complete.\n", "Reboot your computer"}),
              "");
    EXPECT_EQ(m.output().find("not found"), std::string::npos);

    EXPECT_EQ(m.c.read_file("CONFIG.SYS"),
              "FILES=20\r\nBUFFERS=20\r\ndevice=C:\\QUAVOX\\QUAVOX.SYS LPT1 IRQ7 VOICES4   PITCH\r\n");
    EXPECT_EQ(m.c.names(), (std::vector<std::string>{"CONFIG.SYS", "QUAVOX"}));
    EXPECT_EQ(m.c.names("QUAVOX"), (std::vector<std::string>{"QUAVOX.COM", "QUAVOX.SYS", "README", "SOUNDS"}));
    for (const char* name : {"QUAVOX.COM", "QUAVOX.SYS", "README"})
        EXPECT_EQ(m.c.read_file(std::string("QUAVOX/") + name), host_file(k_distribution / "DISK1" / name)) << name;

    std::vector<std::string> sounds;
    for (const char* disk : {"DISK1", "DISK2"}) {
        for (const std::string& name : host_names(k_distribution / disk / "SOUNDS")) {
            sounds.push_back(name);
            EXPECT_EQ(m.c.read_file("QUAVOX/SOUNDS/" + name), host_file(k_distribution / disk / "SOUNDS" / name))
                << name;
        }
    }
    std::sort(sounds.begin(), sounds.end());
    EXPECT_EQ(m.c.names("QUAVOX/SOUNDS"), sounds);
}

}  // namespace
