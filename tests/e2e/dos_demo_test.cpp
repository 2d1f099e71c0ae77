// quavox dos-demo: DOSBox opened on a drive C: that holds the demo
// distribution as the installer leaves it, the driver loaded from its
// AUTOEXEC.BAT and listen started; without a display, one line and an end.
// A stand-in dosbox on PATH shows what the real one would be given.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness.h"
#include "support/demo_distribution.h"
#include "support/host_file.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using harness::Program;

TEST(DosDemo, WithoutADisplaySaysSoInOneLine) {
    support::TempFolder tmp;
    Program p("quavox", {.args = {"dos-demo"},
                         .env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"TMPDIR", tmp.str()}},
                         .terminal = false});
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 1);
    EXPECT_EQ(p.output(), "");
    EXPECT_EQ(p.errors(), "quavox: dos-demo opens a DOSBox window, and there is no display (DISPLAY is not set)\n");
    EXPECT_TRUE(fs::is_empty(tmp.str())) << "nothing laid out";
}

TEST(DosDemo, OpensDosBoxOnTheInstalledSystemWithTheDriverAndListen) {
    if (!support::demo_distribution_has("LISTEN.EXE")) GTEST_SKIP() << "the demo diskettes have no DOS programs";
    support::TempFolder tmp;
    tmp.make_folder("bin");
    // Says what it was given and the settings file's lines.
    tmp.write_file("bin/dosbox", "#!/bin/sh\necho \"$@\"\ncat \"$2\"\n");
    fs::permissions(tmp.at("bin/dosbox"), fs::perms::owner_all);
    tmp.make_folder("work");
    Program p("quavox", {.args = {"dos-demo"},
                         .env = {{"DISPLAY", ":99"},
                                 {"PATH", tmp.at("bin").string() + ":/usr/bin:/bin"},
                                 {"TMPDIR", tmp.at("work").string()}},
                         .terminal = false});
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0) << p.errors();
    fs::path work;
    for (const auto& e : fs::directory_iterator(tmp.at("work"))) work = e.path();
    ASSERT_EQ(work.filename().string().rfind("quavox-dos-demo.", 0), 0u) << work;
    const std::string conf = (work / "dosbox.conf").string();
    EXPECT_NE(p.output().find("-conf " + conf + "\n[autoexec]\nmount c \"" + (work / "C").string() +
                              "\"\nc:\ncall \\AUTOEXEC.BAT\ncd \\QUAVOX\nLISTEN C:\\QUAVOX\\SOUNDS\n"),
              std::string::npos)
        << p.output();
    EXPECT_EQ(support::host_file_text(work / "C/AUTOEXEC.BAT"), "C:\\QUAVOX\\QUAVOX.COM LPT1 IRQ7 VOICES4   PITCH\r\n");
    // Drive C: holds what the full installation copies, byte for byte.
    for (const char* disk : {"DISK1", "DISK2"}) {
        fs::path from = support::demo_distribution() / disk;
        for (const auto& e : fs::recursive_directory_iterator(from)) {
            std::string name = fs::relative(e.path(), from).string();
            if (!e.is_regular_file()) continue;
            EXPECT_EQ(fs::exists(work / "C/QUAVOX" / name), support::installed_from_diskette(name)) << name;
            if (support::installed_from_diskette(name)) {
                EXPECT_EQ(support::host_file_text(work / "C/QUAVOX" / name), support::host_file_text(e.path())) << name;
            }
        }
    }
}

}  // namespace
