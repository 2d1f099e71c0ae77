#pragma once
#include <string>
#include <vector>

#include "host/profile.h"
#include "pc/machine.h"

// Builds the PC that a profile describes: its drives, the drive current at
// start, whether the sound unit's driver is loaded and how, and the command
// line as the program sees it.
namespace host {

struct Mounts {
    bool default_c = false;  // C: is the profile's default, not a folder the user chose
    std::string c_root;      // the host folder C: shows
};

pc::MachineConfig machine_config(const Profile& profile);

// The default C: is the host's root with its current directory at the
// working directory; when that directory has no DOS path (too long for DOS,
// or a name DOS cannot reach), C: is the working directory itself.
Mounts mount_drives(machine::Machine& machine, const Profile& profile, const std::string& working_dir);

// False when no driver is loaded; else the unit's options, from the profile
// or, when it says nothing, from drive C:'s start-up files.
bool driver_to_load(pc::Dos& dos, const Profile& profile, soundunit::UnitOptions& out);

// An absolute host path (a leading "/") becomes the DOS path of the same
// place on the default C:, so `listen /home/me/sounds` just works; every
// other argument is passed as typed, as DOS accepts "/" between names.
std::vector<std::string> program_arguments(int argc, char** argv, const Mounts& mounts);

}  // namespace host
