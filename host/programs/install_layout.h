#pragma once
// Where the front command finds the programs and the demo material: beside
// its own binary, so that an installed tree works wherever it was put.
//
//   PREFIX/bin/quavox, PREFIX/bin/quavox-listen ...   PREFIX/share/quavox/sounds ...
//   BUILD/bin/quavox,  BUILD/bin/listen ...           BUILD/samples/sounds ...
#include <string>
#include <vector>

namespace host {

struct InstallLayout {
    std::string bin_dir;   // the folder of the running binary; empty when unknown
    std::string data_dir;  // PREFIX/share/quavox, or the build's samples folder
    bool build_tree = false;
};

InstallLayout find_install_layout();

// The program NAME (listen, volume, install, qvconvert) beside the front
// command: quavox-NAME when installed, NAME in a build folder. Empty when it
// is not there.
std::string program_path(const InstallLayout& layout, const std::string& name);

// A folder of the demo material (sounds, distribution, dos); empty when it is
// not there.
std::string data_path(const InstallLayout& layout, const std::string& name);

// A new folder quavox-KIND.XXXXXX under $TMPDIR (or /tmp) with an empty C
// inside; empty on failure.
std::string make_work_folder(const std::string& kind);

// The demo diskettes' folders (DISK1, DISK2 ...) of a distribution, in order.
std::vector<std::string> demo_diskettes(const std::string& distribution);

// What the full installation of the demo distribution puts in C:\QUAVOX,
// copied into the folder DESTINATION: every file of every diskette but the
// list and the installer, as the installer copies them. 0 on a failure,
// with ERROR set.
int copy_installed_system(const std::string& distribution, const std::string& destination, std::string& error);

// The environment of a fresh PC: the demo diskettes in drive A:, C: empty,
// nothing of the user's own drives or driver, and no sound (install plays
// nothing).
void set_try_install_profile(const std::string& distribution, const std::string& drive_c);

}  // namespace host
