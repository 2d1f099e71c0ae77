// The demo distribution's diskette images: each holds its diskette's
// folder under the label the installer's list asks for, and INSTALL.EXE in
// DOSBox installs from the first as the host's install does from the same
// files, after which LISTEN runs from the installed folder on the driver
// that the written AUTOEXEC.BAT line loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dosbox.h"
#include "install_both.h"
#include "support/demo_distribution.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path k_images = QUAVOX_IMAGES_DIR;

#define SKIP_WITHOUT_IMAGES()                                                          \
    if (!QUAVOX_IMAGES_MADE) GTEST_SKIP() << "no diskette images: mtools was missing"; \
    ASSERT_TRUE(fs::exists(k_images / "DISK1.IMG")) << "the build makes it"

dostest::HostResult mtools(std::vector<std::string> argv) {
    dostest::HostRun run;
    run.argv = std::move(argv);
    run.environment = {"MTOOLS_SKIP_CHECK=1", "MTOOLS_NO_VFAT=1"};
    return dostest::run_on_host(run);
}

TEST(DisketteImages, HoldTheirDisketteUnderItsLabel) {
    SKIP_WITHOUT_IMAGES();
    for (const char* label : {"DISK1", "DISK2"}) {
        SCOPED_TRACE(label);
        fs::path image = k_images / (std::string(label) + ".IMG");
        EXPECT_EQ(fs::file_size(image), 1474560u);
        std::string mlabel = fs::path(QUAVOX_MCOPY).parent_path() / "mlabel";
        dostest::HostResult shown = mtools({mlabel, "-i", image.string(), "-s", "::"});
        EXPECT_EQ(shown.exit_code, 0) << shown.problem;
        EXPECT_NE(shown.output.find(std::string("Volume label is ") + label), std::string::npos) << shown.output;

        support::TempFolder out;
        dostest::HostResult copied = mtools({QUAVOX_MCOPY, "-s", "-n", "-i", image.string(), "::*", out.str()});
        ASSERT_EQ(copied.exit_code, 0) << copied.problem;
        EXPECT_EQ(dostest::read_tree(out.str()), dostest::read_tree(support::demo_distribution() / label));
    }
}

// DOSBox cannot change diskettes while a program runs headless, so the
// first image alone is in the drive (the host is given the first diskette
// alone too): both say the second diskette's files are not found.
using DisketteImagesInDos = dostest::NeedsDosBuild;

TEST_F(DisketteImagesInDos, InstallFromTheFirstImageAsTheHostDoesThenListenRuns) {
    SKIP_WITHOUT_IMAGES();
    if (!support::demo_distribution_has("QUAVOX.COM")) GTEST_SKIP() << "the demo diskettes have no driver";
    // The default destination, a key, AUTOEXEC.BAT, the recommended
    // options, the full system, Enter at both diskette prompts.
    const std::string keys = "\rx2\r1\ry\r\r";
    support::TempFolder work;
    for (const char* machine : {"host/C", "dos/C"}) {
        fs::create_directories(work.at(machine));
        work.write_file(std::string(machine) + "/AUTOEXEC.BAT", "@ECHO OFF\r\n");
    }

    dostest::DosBoxRun dos;
    dos.program = (support::demo_distribution() / "DISK1" / "INSTALL.EXE").string();
    // A copy: DOSBox mounts an image for writing and touches it, and the
    // build's own image must stay as the build made it.
    fs::copy_file(k_images / "DISK1.IMG", work.at("DISK1.IMG"));
    dos.a_image = work.at("DISK1.IMG").string();
    dos.c_folder = work.at("dos/C").string();
    dos.timeout_seconds = 60;
    dostest::BothInstalls runs = dostest::compare_installs(
        keys, "ro:" + (support::demo_distribution() / "DISK1").string(), work.at("host/C").string(), dos);
    ASSERT_EQ(runs.problem, "");
    EXPECT_EQ(runs.host.exit_code, 0) << runs.host.output;
    EXPECT_NE(runs.host.output.find(" File A:SOUNDS\\SONG.QV2 not found"), std::string::npos) << runs.host.output;

    // The next start: AUTOEXEC.BAT, with the line the installer appended,
    // loads the driver, and the installed LISTEN finds it and its sounds.
    ASSERT_EQ(work.read_file("dos/C/AUTOEXEC.BAT"), "@ECHO OFF\r\nC:\\QUAVOX\\QUAVOX.COM LPT1 IRQ7 VOICES4   PITCH\r\n");
    dostest::DosBoxRun listen;
    listen.program = work.at("dos/C/QUAVOX/LISTEN.EXE").string();
    listen.arguments = "C:\\QUAVOX\\SOUNDS";
    listen.start = {"CALL C:\\AUTOEXEC.BAT"};
    listen.c_folder = work.at("dos/C").string();
    listen.input = "\x1b";  // Esc ends it
    dostest::DosBoxResult listened = dostest::run_in_dosbox(listen);
    ASSERT_TRUE(listened.finished) << listened.problem;
    EXPECT_EQ(listened.output.find("is not loaded"), std::string::npos) << listened.output;
    EXPECT_EQ(listened.exit_code, 0);
}

}  // namespace
