/*
 * Tests how the start-up files decide whether the sound driver is loaded and with which options.
 * The first test hands the text of CONFIG.SYS and AUTOEXEC.BAT straight to the line search, along
 * with a made-up set of files, so it needs no disk. The others write real files into a temporary
 * folder, mount it as C: and ask for the unit's options. There the files and the profile have to
 * be ready before load() is called, since it mounts the drive and decides in one go.
 */
#include "pc/dos/boot_files.h"

#include <gtest/gtest.h>

#include <set>

#include "host/machine_setup.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace {

using pc::BootDriver;

struct Case {
    const char* what;
    // No value means the file is absent, an empty string that it exists with nothing in it. The
    // difference counts: two absent files give no_files, two empty ones not_loaded.
    std::optional<std::string> config_sys, autoexec_bat;
    BootDriver driver;
    // What follows the driver's path, with runs of blanks inside it kept as typed but no blank
    // before it and no line end after it. Empty when nothing is loaded.
    std::string options;
};

TEST(BootFiles, WhichLineLoadsTheDriver) {
    // Looked up by exact match, so the search has to ask with a full path in capitals:
    // c:\quavox\quavox.sys must arrive as C:\QUAVOX\QUAVOX.SYS, \QUAVOX.SYS as C:\QUAVOX.SYS, and
    // D:\DRV\QUAVOX with .COM added.
    std::set<std::string> files = {"C:\\QUAVOX\\QUAVOX.SYS", "C:\\QUAVOX\\QUAVOX.COM", "C:\\QUAVOX.SYS",
                                   "D:\\DRV\\QUAVOX.COM"};
    auto exists = [&](const std::string& p) { return files.count(p) > 0; };
    const Case cases[] = {
        {"no files", std::nullopt, std::nullopt, BootDriver::no_files, ""},
        {"device line", "FILES=20\r\ndevice=C:\\QUAVOX\\QUAVOX.SYS LPT1 IRQ7 VOICES4   PITCH\r\n", std::nullopt,
         BootDriver::loaded, "LPT1 IRQ7 VOICES4   PITCH"},
        {"device line in any case, blanks around =", "  DeViCe = c:\\quavox\\quavox.sys LPT2 NOPITCH", std::nullopt,
         BootDriver::loaded, "LPT2 NOPITCH"},
        {"devicehigh with a switch", "DEVICEHIGH /L:1,12048 =C:\\QUAVOX\\QUAVOX.SYS IRQ5", std::nullopt,
         BootDriver::loaded, "IRQ5"},
        {"path from the root of C:", "device=\\QUAVOX.SYS VOICES1\r\n", std::nullopt, BootDriver::loaded, "VOICES1"},
        {"named file missing", "device=C:\\OTHER\\QUAVOX.SYS LPT1\r\n", std::nullopt, BootDriver::not_loaded, ""},
        {"other drivers only", "device=C:\\DOS\\HIMEM.SYS\r\n", "PROMPT $P$G\r\n", BootDriver::not_loaded, ""},
        {"a remark", "REM device=C:\\QUAVOX\\QUAVOX.SYS\r\n", std::nullopt, BootDriver::not_loaded, ""},
        {"autoexec line", "FILES=20\r\n", "@ECHO OFF\r\nPATH C:\\QUAVOX\r\nC:\\QUAVOX\\QUAVOX.COM LPT3 VOICES3   PITCH\r\n",
         BootDriver::loaded, "LPT3 VOICES3   PITCH"},
        {"autoexec line on another drive, loaded high", std::nullopt, "LH D:\\DRV\\QUAVOX LPT2\r\n", BootDriver::loaded,
         "LPT2"},
        {"SET line is not a load", std::nullopt, "SET QUAVOX=C:\\QUAVOX\r\n", BootDriver::not_loaded, ""},
        {"CONFIG.SYS comes first", "device=C:\\QUAVOX\\QUAVOX.SYS LPT1\r\n", "C:\\QUAVOX\\QUAVOX.COM LPT2\r\n",
         BootDriver::loaded, "LPT1"},
        {"a missing file is passed over", "device=C:\\X\\QUAVOX.SYS LPT1\r\ndevice=C:\\QUAVOX.SYS LPT3\r\n", std::nullopt,
         BootDriver::loaded, "LPT3"},
        // Each would load the driver, or other options, if it were read on.
        {"text after Ctrl-Z is not read", "FILES=20\r\n\x1a\r\ndevice=C:\\QUAVOX.SYS LPT1\r\n", std::nullopt,
         BootDriver::not_loaded, ""},
        {"Ctrl-Z ends a line's options", "device=C:\\QUAVOX.SYS LPT1\x1a LPT2\r\n", std::nullopt, BootDriver::loaded,
         "LPT1"},
        {"empty files", "", "", BootDriver::not_loaded, ""},
    };
    for (const Case& c : cases) {
        pc::BootLoad load = pc::find_boot_load(c.config_sys, c.autoexec_bat, exists);
        EXPECT_EQ(load.driver, c.driver) << c.what;
        EXPECT_EQ(load.options, c.options) << c.what;
    }
}

// The whole way from the files on a host folder mounted as C: to the unit's options.
class BootFromDriveC : public testing::Test, protected support::TestMachine {
protected:
    support::TempFolder c;
    host::Profile profile;

    bool load(soundunit::UnitOptions& options) {
        pc::DriveConfig drive;
        drive.host_folder = c.str();
        // Drives count from A: as 0, so index 2 is C:.
        profile.drives[2] = drive;
        profile.default_drives = false;
        host::mount_drives(machine, profile, c.str());
        return host::driver_to_load(machine.dos(), profile, options);
    }
};

// The host names are in small letters and the line in capitals, so this also needs the DOS lookup
// to ignore case. Port, voices and pitch all differ from the defaults, so values left untouched
// would fail.
TEST_F(BootFromDriveC, DeviceLineOptionsAreTheUnitsOptions) {
    c.write_file("config.sys", "device=C:\\QUAVOX\\QUAVOX.SYS LPT2 IRQ5 VOICES2 NOPITCH\r\n");
    c.write_file("quavox/quavox.sys", "driver");
    soundunit::UnitOptions options;
    ASSERT_TRUE(load(options));
    EXPECT_EQ(options.port, 2);
    EXPECT_EQ(options.irq, 5);
    EXPECT_EQ(options.voices, 2);
    EXPECT_FALSE(options.pitch);
}

// An AUTOEXEC.BAT that does not name the driver means no driver, whereas having neither file, as
// in the next test, means the default one.
TEST_F(BootFromDriveC, StartUpFilesWithoutTheDriverLoadNone) {
    c.write_file("AUTOEXEC.BAT", "PROMPT $P$G\r\n");
    soundunit::UnitOptions options;
    EXPECT_FALSE(load(options));
}

TEST_F(BootFromDriveC, NoStartUpFilesLoadTheDefault) {
    soundunit::UnitOptions options;
    ASSERT_TRUE(load(options));
    EXPECT_EQ(options.port, 1);
    EXPECT_EQ(options.voices, 4);
    EXPECT_TRUE(options.pitch);
}

TEST_F(BootFromDriveC, TheProfileOverridesTheStartUpFiles) {
    c.write_file("AUTOEXEC.BAT", "PROMPT $P$G\r\n");
    // The AUTOEXEC.BAT above would give no driver by itself, so both the true result and the 3
    // voices can only come from the profile.
    profile.driver_mode = host::DriverMode::options;
    profile.unit.voices = 3;
    soundunit::UnitOptions options;
    ASSERT_TRUE(load(options));
    EXPECT_EQ(options.voices, 3);
    profile.driver_mode = host::DriverMode::off;
    // This line and the file it names would load the driver by themselves, so the false below is
    // the work of the off mode.
    c.write_file("CONFIG.SYS", "device=\\QUAVOX.SYS\r\n");
    c.write_file("QUAVOX.SYS", "driver");
    EXPECT_FALSE(load(options));
}

}  // namespace
