// A whole run with CONFIG.SYS as the load method and the full system
// copied from two diskettes, over an earlier installation: every file on
// both drives afterwards, byte for byte, and nothing else written.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "part_run.h"

namespace {

using namespace install;

namespace fs = std::filesystem;
using install_test::ends_with;
using install_test::InstallMachine;

using Tree = std::map<std::string, std::string>;  // relative path: content ("/" for a folder)

// Folders get an entry too, so a stray empty folder shows up as a difference. Paths use forward
// slashes on every host, which lets the expected tree be written as plain literals.
Tree tree_of(const support::TempFolder& folder) {
    Tree out;
    for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
        std::string relative = fs::relative(entry.path(), folder.path()).generic_string();
        out[relative] = entry.is_directory() ? "/" : folder.read_file(relative);
    }
    return out;
}

// The same size and seed give the same bytes again, so expected content is rebuilt instead of
// stored. Without the i / 251 term the pattern would repeat every 256 bytes, and a block copied to
// the wrong place could go unnoticed. With seed 1, byte 0 is 13 and byte 256 is 14.
std::string bytes_of(size_t n, int seed) {
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i) out[i] = char((i * 7 + size_t(seed) * 13 + i / 251) & 0xFF);
    return out;
}

TEST(Method1Run, EveryFileWrittenAndNothingElse) {
    InstallMachine m;
    support::TempFolder& disk1 = m.a;
    support::TempFolder disk2;
    // The two driver files are not listed here, yet they must reach the destination, because the
    // driver set-up copies them. The entry in small letters must still arrive as SOUNDS/EMPTY.QV1.
    disk1.write_file("INSTALL.DAT",
                     "[Disk 1]\r\nREADME\r\nSOUNDS\\BIG.QV1\r\nsounds\\empty.qv1\r\n\r\n[Disk 2]\r\nSOUNDS\\TWO.QV2\r\n");
    disk1.write_file("QUAVOX.SYS", bytes_of(5000, 1));
    disk1.write_file("QUAVOX.COM", bytes_of(3000, 2));
    // The Ctrl-Z at the end must survive the copy, unlike the one in CONFIG.SYS, which the edit
    // drops.
    disk1.write_file("README", "Quavox Stereo\r\n\x1A");
    disk1.write_file("SOUNDS/BIG.QV1", bytes_of(40000, 3));  // more than one copy buffer
    disk1.write_file("SOUNDS/EMPTY.QV1", "");
    disk2.write_file("SOUNDS/TWO.QV2", bytes_of(17000, 4));
    const Tree disk1_before = tree_of(disk1);
    const Tree disk2_before = tree_of(disk2);

    // An earlier installation, with its device line and an older README.
    m.c.write_file("COMMAND.COM", bytes_of(900, 5));
    // The old device line goes together with the empty line after it, and so does the final
    // Ctrl-Z. The ANSI.SYS line stays since it does not name the driver, and the new line is added
    // at the end.
    m.c.write_file("CONFIG.SYS",
                   "FILES=30\r\nDEVICE=C:\\QUAVOX\\QUAVOX.SYS LPT1 IRQ7 VOICES2 NOPITCH\r\n\r\n"
                   "DEVICE=C:\\DOS\\ANSI.SYS\r\nBUFFERS=20\r\n\x1A");
    // The old file has 42 bytes and the new one 16, so a copy that failed to cut the file short
    // would leave old text behind.
    m.c.write_file("QUAVOX/README", "an older README, longer than the new one\r\n");

    const std::string second = "diskette with label DISK2 \n . . . press <ENTER> when ready";
    m.t.frontend.on_idle_poll = [&] {
        if (!ends_with(m.output(), second)) return;
        pc::DriveConfig disk;
        disk.host_folder = disk2.str();
        m.t.machine.dos().mount(0, disk);
    };

    // Default destination, any key, CONFIG.SYS, the recommended options,
    // the full system, Enter for each diskette.
    EXPECT_EQ(m.run("\rx1\r1\ry\r\r"), 0);

    // Everything after the proceed menu, exactly.
    const std::string proceed = "\n\n Please enter number [1,2]: ";
    // This must stop the test on failure, since the position taken from rfind below would be
    // meaningless. The last match is used so that an earlier menu with the same prompt is left out
    // of the comparison.
    ASSERT_NE(m.output().find(proceed), std::string::npos) << m.output();
    EXPECT_EQ(m.output().substr(m.output().rfind(proceed) + proceed.size()),
              "\n\n\n  File C:\\CONFIG.SYS was modified\n"
              "\n\nDo you wish to install the entire QUAVOX system? [y/n]: y\n"
              "\n\nCopying files . . . please wait"
              "\n\nPlease insert in drive A: diskette with label DISK1 \n . . . press <ENTER> when ready"
              "\n\nCopying files . . . please wait"
              "\n\nPlease insert in drive A: " + second +
              "\n\nCopying files . . . please wait"
              "\n\nInstallation complete.\n"
              "Reboot your computer before running the Quavox utilities.\n");

    const Tree expected = {
        {"COMMAND.COM", bytes_of(900, 5)},
        {"CONFIG.SYS",
         "FILES=30\r\nDEVICE=C:\\DOS\\ANSI.SYS\r\nBUFFERS=20\r\n"
         "device=C:\\QUAVOX\\QUAVOX.SYS LPT1 IRQ7 VOICES4   PITCH\r\n"},
        {"QUAVOX", "/"},
        {"QUAVOX/QUAVOX.COM", bytes_of(3000, 2)},
        {"QUAVOX/QUAVOX.SYS", bytes_of(5000, 1)},
        {"QUAVOX/README", "Quavox Stereo\r\n\x1A"},
        {"QUAVOX/SOUNDS", "/"},
        {"QUAVOX/SOUNDS/BIG.QV1", bytes_of(40000, 3)},
        {"QUAVOX/SOUNDS/EMPTY.QV1", ""},
        {"QUAVOX/SOUNDS/TWO.QV2", bytes_of(17000, 4)},
    };
    const Tree written = tree_of(m.c);
    // The count alone does not say what is wrong, so the run goes on to the two loops below, which
    // name the missing and the surplus paths.
    EXPECT_EQ(written.size(), expected.size());
    for (const auto& [path, content] : expected) {
        auto found = written.find(path);
        ASSERT_NE(found, written.end()) << path;
        // The contents are compared as a plain condition so that a failure prints the size, not up
        // to 40000 bytes of binary data.
        EXPECT_TRUE(found->second == content) << path << ": " << found->second.size() << " bytes";
    }
    for (const auto& [path, content] : written) EXPECT_TRUE(expected.count(path)) << "also written: " << path;
    EXPECT_TRUE(tree_of(disk1) == disk1_before) << "the first diskette was written to";
    EXPECT_TRUE(tree_of(disk2) == disk2_before) << "the second diskette was written to";
}

}  // namespace
