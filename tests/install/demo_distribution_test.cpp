// The demo distribution as the build lays it out: the DOS build's programs
// and drivers on the diskettes (no file named as a program that is not
// one), a list that names what the diskettes hold, and a full system that
// keeps the installer's promise of 730 Kbytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/demo_distribution.h"
#include "support/host_file.h"

namespace {

namespace fs = std::filesystem;

const fs::path k_distribution = support::demo_distribution();
const fs::path k_dos_bin = QUAVOX_DOS_BIN_DIR;
const char* const k_programs[] = {"INSTALL.EXE", "LISTEN.EXE", "VOLUME.EXE", "QUAVOX.SYS", "QUAVOX.COM"};

// Each diskette's files, as DOS paths below its root (SOUNDS\BEEP.QV1).
using Disks = std::map<std::string, std::vector<std::string>>;

Disks files_on_diskettes() {
    Disks disks;
    for (const auto& disk : fs::directory_iterator(k_distribution)) {
        if (!disk.is_directory()) continue;
        std::vector<std::string>& files = disks[disk.path().filename().string()];
        for (const auto& e : fs::recursive_directory_iterator(disk.path())) {
            if (!e.is_regular_file()) continue;
            std::string name = fs::relative(e.path(), disk.path()).string();
            std::replace(name.begin(), name.end(), '/', '\\');
            files.push_back(name);
        }
        std::sort(files.begin(), files.end());
    }
    return disks;
}

// INSTALL.DAT as the installer reads it: blanks gone, upper case, a label
// before the files on its diskette.
Disks listed_files() {
    Disks listed;
    std::string text = support::host_file_text(k_distribution / "DISK1" / "INSTALL.DAT");
    std::string label;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
        if (end == std::string::npos) end = text.size();
        std::string line;
        for (char c : text.substr(at, end - at))
            if (c != ' ') line += char(std::toupper(static_cast<unsigned char>(c)));
        at = end + 2;
        if (line.empty()) continue;
        if (line.front() == '[') {
            label = line.substr(1, line.size() - 2);
            listed[label];
            continue;
        }
        listed[label].push_back(line);
    }
    for (auto& [disk, files] : listed) std::sort(files.begin(), files.end());
    return listed;
}

TEST(DemoDistribution, DiskettesCarryTheDosBuildsProgramsOrSayWhy) {
    const std::string readme = support::host_file_text(k_distribution / "DISK1" / "README");
    for (const char* program : k_programs) {
        SCOPED_TRACE(program);
        bool built = QUAVOX_DOS_MADE && fs::exists(k_dos_bin / program);
        ASSERT_EQ(fs::exists(k_distribution / "DISK1" / program), built);
        // README's list of contents names it exactly when it is there.
        EXPECT_EQ(readme.find(std::string("  ") + program + "  ") != std::string::npos, built);
        if (built) {
            EXPECT_EQ(support::host_file_text(k_distribution / "DISK1" / program),
                      support::host_file_text(k_dos_bin / program));
        }
    }
    if (QUAVOX_DOS_MADE) {
        EXPECT_EQ(support::host_file_text(k_distribution / "DISK1" / "LISTEN.EXE").substr(0, 2), "MZ");
        EXPECT_EQ(readme.find("The DOS programs are not on these diskettes"), std::string::npos);
    } else {
        EXPECT_NE(readme.find("The DOS programs are not on these diskettes"), std::string::npos) << readme;
    }
    EXPECT_EQ(readme.find("QUAVOX.SYS is not on these diskettes") != std::string::npos,
              QUAVOX_DOS_MADE && !fs::exists(k_dos_bin / "QUAVOX.SYS"))
        << readme;
    EXPECT_NE(readme.find("\r\n    A:\r\n    INSTALL\r\n"), std::string::npos) << readme;
    EXPECT_NE(readme.find("\r\n    LISTEN C:\\QUAVOX\\SOUNDS\r\n"), std::string::npos) << readme;
}

// The list names every file on the diskettes but itself and the installer,
// each under the label of the diskette it is on; the programs README names
// are among them, so the installed folder holds them.
TEST(DemoDistribution, ListNamesWhatEachDisketteHolds) {
    Disks listed = listed_files();
    Disks on_disks = files_on_diskettes();
    ASSERT_EQ(listed.size(), 2u);
    ASSERT_EQ(on_disks.size(), 2u);
    for (auto& [disk, files] : on_disks) std::erase_if(files, [](const std::string& f) { return !support::installed_from_diskette(f); });
    EXPECT_EQ(listed, on_disks);
    if (QUAVOX_DOS_MADE) {
        const std::vector<std::string>& first = listed["DISK1"];
        for (const char* program : {"LISTEN.EXE", "VOLUME.EXE", "QUAVOX.COM"})
            EXPECT_TRUE(std::count(first.begin(), first.end(), program)) << program;
        EXPECT_TRUE(fs::exists(k_distribution / "DISK1" / "INSTALL.EXE"));
    }
}

// What the full system takes on a hard disk of the time (2 KB clusters, as
// DOS gives a disk of up to 128 MB), with the load line's file, stays within
// the 730,000 bytes the installer asks for; each diskette's files fit a
// 1.44 MB diskette (2,847 clusters of 512 bytes).
TEST(DemoDistribution, FullSystemFitsTheSpaceTheInstallerAsksFor) {
    auto in_clusters = [](uintmax_t bytes, uintmax_t cluster) { return (bytes + cluster - 1) / cluster * cluster; };
    uintmax_t installed = 0;
    for (const auto& [disk, files] : listed_files()) {
        uintmax_t on_diskette = 0;
        for (const std::string& name : files) {
            std::string path = name;
            std::replace(path.begin(), path.end(), '\\', '/');
            uintmax_t size = fs::file_size(k_distribution / disk / path);
            installed += in_clusters(size, 2048);
            on_diskette += in_clusters(size, 512);
        }
        for (const char* extra : {"INSTALL.DAT", "INSTALL.EXE"})
            if (fs::exists(k_distribution / disk / extra)) on_diskette += in_clusters(fs::file_size(k_distribution / disk / extra), 512);
        EXPECT_LE(on_diskette, 2847u * 512) << disk;
    }
    installed += 2048;  // CONFIG.SYS, AUTOEXEC.BAT or QVOX.BAT
    EXPECT_LE(installed, 730000u);
    EXPECT_GT(installed, 400000u) << "the demo still has sounds worth hearing";
}

}  // namespace
