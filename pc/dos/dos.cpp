// The DOS object itself, drives and their current directories, and the
// time of day.
#include "pc/dos/dos.h"

#include <algorithm>
#include <cstring>

#include "pc/dos/state.h"
#include "pc/machine.h"
#include "textrules/words.h"

namespace pc {

Dos::Dos(machine::Machine& machine) : machine_(machine), state_(std::make_unique<State>(machine)) {}

Dos::~Dos() { close_all_files(); }

int Dos::failed(int error) {
    last_error_ = error;
    return 0;
}

void Dos::mount(int drive, const DriveConfig& config) {
    if (drive < 0 || drive >= k_drive_count) return;
    Drive& d = state_->drives[size_t(drive)];
    d = Drive{};
    d.mounted = true;
    d.config = config;
    d.storage = config.storage ? config.storage : host_folder_storage(config.host_folder);
    d.free_left = config.free_bytes;
    if (config.start_dir.empty()) return;
    Resolved r;
    std::string start = std::string(1, char('A' + drive)) + ":\\" + config.start_dir;
    if (resolve_path(*state_, start, r) == 0 && r.kind == HostKind::folder) {
        d.cwd = r.dos_parts;
        return;
    }
    if (d.storage->present()) return;  // no such folder: the root
    // No disk in the drive yet: keep the directory as given, for when one comes.
    for (const std::string& part : textrules::split_words(config.start_dir, textrules::k_path_separators))
        if (part != "." && part != "..") d.cwd.push_back(upper_ascii(part));
}

void Dos::unmount(int drive) {
    if (drive < 0 || drive >= k_drive_count) return;
    state_->drives[size_t(drive)] = Drive{};
}

bool Dos::is_mounted(int drive) const {
    return drive >= 0 && drive < k_drive_count && state_->drives[size_t(drive)].mounted;
}

std::string Dos::host_path(const std::string& dos_path) {
    Resolved r;
    if (resolve_path(*state_, dos_path, r) != 0 || r.kind == HostKind::missing) return {};
    return r.host.string();
}

int Dos::default_drive() const { return state_->default_drive; }

int Dos::select_drive(int drive) {
    // DOS leaves the default alone for a letter it does not know.
    if (is_mounted(drive)) state_->default_drive = drive;
    return k_drive_count;  // LASTDRIVE=Z
}

int Dos::current_directory(int drive, char out[64]) {
    out[0] = 0;
    int d = drive == 0 ? state_->default_drive : drive - 1;
    if (!is_mounted(d)) return failed(machine::k_err_invalid_drive);
    std::string text = dos_dir_text(state_->drives[size_t(d)].cwd);
    size_t n = std::min(text.size(), k_dos_dir_max);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return 1;
}

int Dos::change_directory(const char* path) {
    std::string p = path ? path : "";
    int drive = path_drive(*state_, p);
    if (int e = check_disk(*state_, drive, false)) return failed(e);
    Resolved r;
    if (int e = resolve_path(*state_, p, r)) return failed(e);
    if (r.kind != HostKind::folder || dos_dir_text(r.dos_parts).size() > k_dos_dir_max)
        return failed(machine::k_err_path_not_found);
    state_->drives[size_t(r.drive)].cwd = r.dos_parts;
    return 1;
}

int Dos::make_directory(const char* path) {
    std::string p = path ? path : "";
    int drive = path_drive(*state_, p);
    if (int e = check_disk(*state_, drive, true)) return failed(e);
    Resolved r;
    if (int e = resolve_path(*state_, p, r)) return failed(e);
    if (r.kind != HostKind::missing) return failed(machine::k_err_access_denied);
    if (!is_valid_new_name(r.dos_parts.back()) || dos_dir_text(r.dos_parts).size() > k_dos_dir_max)
        return failed(machine::k_err_path_not_found);
    bool made = state_->drives[size_t(r.drive)].storage->make_folder(r.host);
    forget_listings(*state_);
    if (!made) return failed(machine::k_err_access_denied);
    return 1;
}

void Dos::time_of_day(int& hours, int& minutes, int& seconds, int& hundredths) {
    drive_call(*state_, -1);
    uint64_t ms = machine_.time().now_ms();
    machine_.time().idle();
    hours = int(ms / 3600000 % 24);
    minutes = int(ms / 60000 % 60);
    seconds = int(ms / 1000 % 60);
    hundredths = int(ms / 10 % 100);
}

long Dos::time_of_day_seconds() {
    int h, m, s, c;
    time_of_day(h, m, s, c);
    return long(h) * 3600 + m * 60 + s;
}

}  // namespace pc
