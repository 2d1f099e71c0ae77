#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pc/cpu.h"
#include "pc/dos/dos.h"
#include "soundunit/sound_unit.h"

// The machine profile: the PC a program runs on, from QUAVOX_* environment
// variables, with defaults that let anyone run every program at once.
namespace host {

enum class DriverMode {
    from_boot_files,  // not set: load as drive C:'s start-up files say, else the default options
    off,
    options,          // as QUAVOX_DRIVER gave
};

enum class AudioMode { automatic, none, wav };

struct Profile {
    // A drive for each letter set, 0 = A:. With none set, C: is the host's
    // root folder, read-only, with its current directory at the working
    // directory (default_drives says so).
    std::array<std::optional<pc::DriveConfig>, 26> drives;
    bool default_drives = true;
    // For a drive given several folders: its diskettes, the first in the
    // drive at start; Ctrl-F4 puts in the next. Empty for other drives.
    std::array<std::vector<std::string>, 26> diskettes;
    int default_drive = 2;
    pc::CpuClass cpu = pc::CpuClass::i386;
    std::vector<uint16_t> printer_ports = {0x378};

    DriverMode driver_mode = DriverMode::from_boot_files;
    soundunit::UnitOptions unit;  // the load options, trace file and state folder

    AudioMode audio = AudioMode::automatic;
    std::string wav_path;
    // QUAVOX_STATE named the folder: one that cannot be had stops the start.
    bool state_dir_given = false;
};

// Reads a variable; null when it is not set.
using Environment = std::function<const char*(const char* name)>;
Environment process_environment();

// Fills `out` from the environment. Relative host paths are taken from
// `working_dir`. On a bad value gives false and one line for the user, which
// names the variable.
bool read_profile(const Environment& env, const std::string& working_dir, Profile& out, std::string& error);

// The base address the BIOS lists for printer port 1 to 3.
uint16_t printer_port_base(int number);

}  // namespace host
