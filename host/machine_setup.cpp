#include "host/machine_setup.h"

#include <filesystem>

#include "machine/dos.h"
#include "pc/dos/boot_files.h"
#include "soundunit/core/load_options.h"

namespace host {

namespace fs = std::filesystem;

namespace {

std::string canonical_or_empty(const std::string& path) {
    // Links are resolved, so two spellings of one folder compare equal; a path that does not exist
    // gives an empty string instead of an exception.
    std::error_code ec;
    fs::path p = fs::canonical(path, ec);
    return ec ? std::string() : p.string();
}

// The working directory as a DOS path under the root, with backslashes.
std::string dos_form(const std::string& host_dir) {
    // relative_path() drops the leading slash: "/home/me" gives "home\me", and "/" gives an empty
    // string.
    std::string out;
    for (const auto& part : fs::path(host_dir).relative_path()) {
        if (!out.empty()) out += '\\';
        out += part.string();
    }
    return out;
}

bool c_reaches(machine::Machine& machine, const std::string& wanted) {
    char dir[64];
    if (!machine::dos_current_directory(machine, 3, dir)) return false;
    std::string host = machine.dos().host_path(std::string("C:\\") + dir);
    // wanted is canonical already: the same text is the same folder.
    return host == wanted || canonical_or_empty(host) == wanted;
}

// The path of `target` inside `root`, with backslashes; false when outside.
bool inside(const std::string& root, const std::string& target, std::string& rest) {
    // Whole components are compared, so "/home/me" does not contain "/home/men". A trailing slash
    // on the root gives an empty last component, which ends the loop.
    fs::path r = fs::path(root).lexically_normal();
    fs::path t = fs::path(target).lexically_normal();
    auto ri = r.begin();
    auto ti = t.begin();
    for (; ri != r.end() && !ri->empty(); ++ri, ++ti) {
        if (ti == t.end() || *ri != *ti) return false;
    }
    rest.clear();
    for (; ti != t.end(); ++ti) {
        if (ti->empty()) continue;
        if (!rest.empty()) rest += '\\';
        rest += ti->string();
    }
    return true;
}

}  // namespace

pc::MachineConfig machine_config(const Profile& profile) {
    pc::MachineConfig config;
    config.cpu = profile.cpu;
    config.printer_ports = profile.printer_ports;
    return config;
}

Mounts mount_drives(machine::Machine& machine, const Profile& profile, const std::string& working_dir) {
    pc::Dos& dos = machine.dos();
    Mounts mounts;
    for (int d = 0; d < 26; ++d) {
        const auto& drive = profile.drives[size_t(d)];
        if (drive && !(profile.default_drives && d == 2)) dos.mount(d, *drive);
    }
    if (profile.default_drives) {
        mounts.default_c = true;
        std::string cwd = canonical_or_empty(working_dir);
        pc::DriveConfig c = *profile.drives[2];
        c.start_dir = dos_form(cwd);
        // The start-up files are looked for in C:'s root later, which reads
        // that folder when they are absent; looked for before the way to
        // the working directory, the same reading finds its first folder,
        // whose name would otherwise be looked up in every spelling.
        if (profile.driver_mode == DriverMode::from_boot_files) {
            pc::DriveConfig at_root = c;
            at_root.start_dir.clear();
            dos.mount(2, at_root);
            (void)dos.host_path("C:\\CONFIG.SYS");
            dos.start_in(2, c.start_dir);
        } else {
            dos.mount(2, c);
        }
        mounts.c_root = c.host_folder;
        if (cwd.empty() || !c_reaches(machine, cwd)) {
            c.host_folder = cwd.empty() ? working_dir : cwd;
            c.start_dir.clear();
            dos.mount(2, c);
            mounts.c_root = c.host_folder;
        }
    } else if (profile.drives[2]) {
        mounts.c_root = profile.drives[2]->host_folder;
    }
    machine::dos_select_drive(machine, profile.default_drive);
    return mounts;
}

bool driver_to_load(pc::Dos& dos, const Profile& profile, soundunit::UnitOptions& out) {
    out = profile.unit;
    if (profile.driver_mode == DriverMode::off) return false;
    if (profile.driver_mode == DriverMode::options) return true;
    pc::BootLoad boot = pc::find_boot_load(dos);
    if (boot.driver == pc::BootDriver::not_loaded) return false;
    if (boot.driver == pc::BootDriver::loaded) {
        soundunit::WordFault ignored;
        soundunit::parse_driver_options(boot.options, soundunit::DriverWords::load_line, out, ignored);
    }
    return true;
}

std::vector<std::string> program_arguments(int argc, char** argv, const Mounts& mounts) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string rest;
        std::error_code ec;
        // The file must exist, so a switch such as "/v" normally stays as typed. With C: at "/",
        // "/home/me/a.wav" becomes "C:\home\me\a.wav".
        if (mounts.default_c && arg.size() > 1 && arg[0] == '/' && fs::exists(arg, ec) &&
            inside(mounts.c_root, arg, rest))
            arg = "C:\\" + rest;
        args.push_back(arg);
    }
    return args;
}

}  // namespace host
