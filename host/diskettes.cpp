#include "host/diskettes.h"
#include "host/terminal/printable.h"

#include <filesystem>

namespace host {

DisketteDrives::DisketteDrives(pc::Dos& dos, const Profile& profile) : dos_(dos) {
    for (int d = 0; d < 26; ++d) {
        const auto& folders = profile.diskettes[size_t(d)];
        if (folders.size() < 2 || !profile.drives[size_t(d)]) continue;
        drives_.push_back(Drive{d, *profile.drives[size_t(d)], folders, 0});
    }
}

bool DisketteDrives::any() const { return !drives_.empty(); }

std::string DisketteDrives::change() {
    std::string said;
    for (Drive& d : drives_) {
        d.in = (d.in + 1) % d.folders.size();
        pc::DriveConfig config = d.config;
        config.host_folder = d.folders[d.in];
        config.start_dir.clear();  // a diskette just put in is at its root
        dos_.mount(d.letter, config);
        if (!said.empty()) said += "; ";
        std::string name = std::filesystem::path(config.host_folder).filename().string();
        said += "diskette " + std::to_string(d.in + 1) + " of " + std::to_string(d.folders.size()) + " (" +
                printable(name) + ") is in drive " + char('A' + d.letter) + ":";
    }
    return said;
}

}  // namespace host
