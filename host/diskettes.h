#pragma once
#include <array>
#include <string>
#include <vector>

#include "host/profile.h"
#include "pc/dos/dos.h"

// Drives given several folders hold one of them at a time, as a diskette
// drive holds one diskette; Ctrl-F4 changes to the next, as DOS emulators do.
namespace host {

class DisketteDrives {
public:
    DisketteDrives(pc::Dos& dos, const Profile& profile);

    // True when some drive has diskettes to change between.
    bool any() const;
    // Puts the next diskette (after the last, the first again) into each
    // such drive; gives the line that says what is in each now.
    std::string change();
    // For what a program wrote before it waited for a key: when it asks for
    // a diskette in a drive that has more of them, the line that says how
    // to put the next one in; else "".
    std::string prompt_hint(const std::string& output) const;

private:
    struct Drive {
        int letter = 0;  // 0 = A:
        pc::DriveConfig config;
        std::vector<std::string> folders;
        size_t in = 0;  // the folder in the drive now
    };
    pc::Dos& dos_;
    std::vector<Drive> drives_;
};

}  // namespace host
