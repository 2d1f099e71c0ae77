/*
 * Locates the programs and demo data relative to the running binary, and prepares the folders and
 * environment for the demo runs. The layout from find_install_layout comes first, as program_path
 * and data_path build on its folders and its build_tree flag. Those lookups give an empty string
 * when nothing fitting is there, so callers test for that. demo_diskettes serves both the copy
 * onto a drive C: folder and the drive A: list of set_try_install_profile, which changes the
 * environment of the calling process.
 */
#include "host/programs/install_layout.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace host {
namespace {

bool is_folder(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The regular file test matters because X_OK on a folder only means it may be searched.
bool is_program(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string own_folder() {
    std::vector<char> buffer(4096);
    ssize_t got = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (got <= 0) return "";
    std::string path(buffer.data(), static_cast<size_t>(got));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    // For a binary directly in the root, substr(0, 0) would be empty, which means unknown to
    // callers.
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

InstallLayout find_install_layout() {
    InstallLayout layout;
    layout.bin_dir = own_folder();
    if (layout.bin_dir.empty()) return layout;
    std::string installed = layout.bin_dir + "/../share/quavox";
    std::string build = layout.bin_dir + "/../samples";
    // A build folder counts only when no installed data exists and both samples and a plain listen
    // are there. Otherwise data_dir names the installed place even if it is missing, so messages
    // can say where was looked.
    if (!is_folder(installed) && is_folder(build) && is_program(layout.bin_dir + "/listen")) {
        layout.data_dir = build;
        layout.build_tree = true;
    } else {
        layout.data_dir = installed;
    }
    return layout;
}

std::string program_path(const InstallLayout& layout, const std::string& name) {
    // In an installed bin/ a bare "install" is another program's: only a
    // build folder holds ours under the plain names.
    std::string path = layout.bin_dir + "/" + (name == "qvconvert" || layout.build_tree ? name : "quavox-" + name);
    return is_program(path) ? path : "";
}

std::string data_path(const InstallLayout& layout, const std::string& name) {
    std::string path = layout.data_dir + "/" + name;
    return is_folder(path) ? path : "";
}

std::string make_work_folder(const std::string& kind) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quavox-" + kind + ".XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) return "";
    std::string folder(name.data());
    if (mkdir((folder + "/C").c_str(), 0755) != 0) return "";
    return folder;
}

std::vector<std::string> demo_diskettes(const std::string& distribution) {
    std::vector<std::string> disks;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(distribution, ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("DISK", 0) == 0 && entry.is_directory(ec)) disks.push_back(entry.path().string());
    }
    // Directory iteration has no set order; sorting puts DISK1 before DISK2.
    std::sort(disks.begin(), disks.end());
    return disks;
}

int copy_installed_system(const std::string& distribution, const std::string& destination, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const std::string& disk : demo_diskettes(distribution)) {
        for (const auto& entry : fs::recursive_directory_iterator(disk, ec)) {
            fs::path relative = fs::relative(entry.path(), disk, ec);
            std::string name = relative.string();
            // The name is relative to the diskette, so only these two files at its top are left
            // out.
            if (name == "INSTALL.DAT" || name == "INSTALL.EXE") continue;
            fs::path target = fs::path(destination) / relative;
            if (entry.is_directory(ec)) {
                fs::create_directories(target, ec);
            } else {
                fs::create_directories(target.parent_path(), ec);
                // Diskettes are copied in sorted order, so a file found on two of them ends up as
                // the later one has it.
                if (!ec) fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, ec);
            }
            if (ec) {
                error = target.string() + ": " + ec.message();
                return 0;
            }
        }
        if (ec) {
            error = disk + ": " + ec.message();
            return 0;
        }
    }
    return 1;
}

namespace {

// Every diskette of the distribution in order, for drive A:; Ctrl-F4 changes between them.
std::string diskette_list(const std::string& distribution) {
    std::vector<std::string> disks = demo_diskettes(distribution);
    if (disks.empty()) return distribution + "/DISK1";
    std::string list;
    for (const std::string& disk : disks) list += (list.empty() ? "" : ";") + disk;
    return list;
}

}  // namespace

void set_try_install_profile(const std::string& distribution, const std::string& drive_c) {
    std::vector<std::string> names;
    // Names are gathered first, since unsetenv alters the very array this loop walks.
    for (char** entry = environ; *entry; ++entry) {
        std::string text(*entry);
        if (text.rfind("QUAVOX_", 0) == 0) names.push_back(text.substr(0, text.find('=')));
    }
    for (const std::string& name : names) unsetenv(name.c_str());
    setenv("QUAVOX_DRIVE_A", diskette_list(distribution).c_str(), 1);
    setenv("QUAVOX_DRIVE_C", drive_c.c_str(), 1);
    setenv("QUAVOX_DEFAULT_DRIVE", "A", 1);
    setenv("QUAVOX_AUDIO", "none", 1);
}

}  // namespace host
