#pragma once
// The demo distribution as this build laid it out (samples/distribution),
// for the tests that install it whole: which driver files its first
// diskette lacks (QUAVOX.SYS until the DOS build makes one, both where the
// build had no DOS tools) and what the installer says of them.
#include <filesystem>
#include <string>
#include <vector>

namespace support {

inline std::filesystem::path demo_distribution() { return std::filesystem::path(QUAVOX_SAMPLES_DIR) / "distribution"; }

inline std::vector<std::string> drivers_missing_from_demo_distribution() {
    std::vector<std::string> missing;
    for (const char* name : {"QUAVOX.SYS", "QUAVOX.COM"})
        if (!std::filesystem::exists(demo_distribution() / "DISK1" / name)) missing.push_back(name);
    return missing;
}

inline bool demo_distribution_has(const char* name) {
    return std::filesystem::exists(demo_distribution() / "DISK1" / name);
}

// What install prints for the driver files it copies and the first
// diskette lacks, in the order it copies them, from drive A:.
inline std::string driver_files_not_found() {
    std::string said;
    for (const std::string& name : drivers_missing_from_demo_distribution()) said += "\n File A:" + name + " not found\n";
    return said;
}

// Every "... not found" line of an installer's output, in order.
inline std::string not_found_lines(const std::string& output) {
    std::string lines;
    size_t at = 0;
    for (size_t found; (found = output.find(" not found\n", at)) != std::string::npos; at = found + 1) {
        size_t start = output.rfind("\n File ", found);
        lines += output.substr(start, found + 11 - start);
    }
    return lines;
}

// The files of a diskette that the full system installs: all but the list
// and the installer, which stay on the diskette.
inline bool installed_from_diskette(const std::string& name) { return name != "INSTALL.DAT" && name != "INSTALL.EXE"; }

}  // namespace support
