#include "host/diskettes.h"
#include "host/terminal/printable.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace host {

DisketteDrives::DisketteDrives(pc::Dos& dos, const Profile& profile) : dos_(dos) {
    for (int d = 0; d < 26; ++d) {
        const auto& folders = profile.diskettes[size_t(d)];
        // Drives with fewer than two folders have nothing to change to. This also keeps the
        // modulus in change() above zero.
        if (folders.size() < 2 || !profile.drives[size_t(d)]) continue;
        drives_.push_back(Drive{d, *profile.drives[size_t(d)], folders, 0});
    }
}

bool DisketteDrives::any() const { return !drives_.empty(); }

std::string DisketteDrives::change() {
    std::string said;
    for (Drive& d : drives_) {
        // With three folders, `in` runs 0, 1, 2, 0, so the first change mounts the second folder.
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

namespace {

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

}  // namespace

// A prompt that names a diskette and the drive ("Please insert in drive A:
// diskette with label DISK2"): where a user who has never heard of Ctrl-F4
// needs to.
std::string DisketteDrives::prompt_hint(const std::string& output) const {
    std::string text = upper(output);
    if (text.find("DISKETTE") == std::string::npos) return "";
    for (const Drive& d : drives_) {
        if (d.in + 1 >= d.folders.size()) continue;  // the last is in: nothing more to put in
        std::string drive = std::string("DRIVE ") + char('A' + d.letter) + ":";
        if (text.find(drive) == std::string::npos) continue;
        return "Ctrl-F4 puts diskette " + std::to_string(d.in + 2) + " of " + std::to_string(d.folders.size()) +
               " in drive " + char('A' + d.letter) + ":";
    }
    return "";
}

}  // namespace host
