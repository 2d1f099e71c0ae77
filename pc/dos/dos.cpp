// The DOS object itself, drives and their current directories, and the
// time of day.
#include "pc/dos/dos.h"

#include <algorithm>
#include <cstring>

#include "pc/dos/state.h"
#include "pc/machine.h"
#include "textrules/words.h"

namespace pc {

Dos::Dos(machine::Machine& machine) : state_(std::make_unique<State>(machine)) {}

// Files are closed while state_ still exists; the members are destroyed only after this body.
Dos::~Dos() { close_all_files(); }

Dos::State& dos_state(machine::Machine& m) { return m.dos().state(); }

// Accepts any number: the range is tested before the array is indexed, so -1 or 26 is simply not
// mounted.
bool drive_mounted(const Dos::State& s, int drive) {
    return drive >= 0 && drive < k_drive_count && s.drives[size_t(drive)].mounted;
}

void Dos::mount(int drive, const DriveConfig& config) {
    if (drive < 0 || drive >= k_drive_count) return;
    Drive& d = state_->drives[size_t(drive)];
    // Starting from a fresh Drive drops the directory and storage of an earlier mount on this
    // letter.
    d = Drive{};
    d.mounted = true;
    d.config = config;
    d.storage = config.storage ? config.storage : host_folder_storage(config.host_folder);
    d.free_left = config.free_bytes;
    // Comes last because start_in asks the drive's storage whether a disk is present.
    start_in(drive, config.start_dir);
}

void Dos::start_in(int drive, const std::string& start_dir) {
    if (!drive_mounted(*state_, drive) || start_dir.empty()) return;
    Drive& d = state_->drives[size_t(drive)];
    d.config.start_dir = start_dir;
    Resolved r;
    std::string start = std::string(1, char('A' + drive)) + ":\\" + start_dir;
    // The directory kept is the resolved one, not the text given: drive 2 with SOUNDS is looked up
    // as C:\SOUNDS.
    if (resolve_path(*state_, start, r) == 0 && r.kind == HostKind::folder) {
        d.cwd = r.dos_parts;
        return;
    }
    if (d.storage->present()) return;  // no such folder: the root
    // No disk in the drive yet: keep the directory as given, for when one comes.
    for (const std::string& part : textrules::split_words(start_dir, textrules::k_path_separators))
        if (part != "." && part != "..") d.cwd.push_back(upper_ascii(part));
}

void Dos::unmount(int drive) {
    if (drive < 0 || drive >= k_drive_count) return;
    state_->drives[size_t(drive)] = Drive{};
}

bool Dos::is_mounted(int drive) const { return drive_mounted(*state_, drive); }

std::string Dos::host_path(const std::string& dos_path) {
    Resolved r;
    // Anything that resolves and is not missing gives a path, folders included, so callers wanting
    // a file must test for one.
    if (resolve_path(*state_, dos_path, r) != 0 || r.kind == HostKind::missing) return {};
    return r.host.string();
}

}  // namespace pc

namespace machine {

using namespace pc;

int dos_default_drive(Machine& m) { return dos_state(m).default_drive; }

int dos_select_drive(Machine& m, int drive) {
    Dos::State& s = dos_state(m);
    // DOS leaves the default alone for a letter it does not know.
    if (drive_mounted(s, drive)) s.default_drive = drive;
    // The count comes back whether or not the drive was accepted, so it is no sign of success.
    return k_drive_count;  // LASTDRIVE=Z
}

int dos_current_directory(Machine& m, int drive, char out[64]) {
    Dos::State& s = dos_state(m);
    // Set first, so that a failed call still leaves a terminated string.
    out[0] = 0;
    // Here 0 means the default drive and 1 means A, while the drives array starts with A at 0: 3
    // becomes 2, drive C.
    int d = drive == 0 ? s.default_drive : drive - 1;
    if (!drive_mounted(s, d)) return failed(s, machine::k_err_invalid_drive);
    std::string text = dos_dir_text(s.drives[size_t(d)].cwd);
    // A start directory is not checked for length, so the text is cut here. k_dos_dir_max must
    // stay below 64 to leave room for the terminator.
    size_t n = std::min(text.size(), k_dos_dir_max);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return 1;
}

int dos_change_directory(Machine& m, const char* path) {
    Dos::State& s = dos_state(m);
    Resolved r;
    if (int e = resolve_call_path(s, path, false, r)) return failed(s, e);
    // Refusing long paths keeps the directory within what dos_current_directory can return whole.
    if (r.kind != HostKind::folder || dos_dir_text(r.dos_parts).size() > k_dos_dir_max)
        return failed(s, machine::k_err_path_not_found);
    // The directory changes on the drive the path names, which need not be the default drive; the
    // default stays as it was.
    s.drives[size_t(r.drive)].cwd = r.dos_parts;
    return 1;
}

namespace {

// "C:\NEW\" names no directory to make: DOS refuses it (path not found)
// where a path to an existing folder would be taken with it.
bool ends_in_separator(const char* path) {
    size_t n = std::strlen(path);
    if (n == 0 || (path[n - 1] != '\\' && path[n - 1] != '/')) return false;
    // "\" and "C:\" end in a separator but name the root, so they are let through to the later
    // checks.
    bool root = n == 1 || (n == 3 && path[1] == ':');
    return !root;
}

}  // namespace

int dos_make_directory(Machine& m, const char* path) {
    Dos::State& s = dos_state(m);
    if (ends_in_separator(path)) return failed(s, machine::k_err_path_not_found);
    Resolved r;
    if (int e = resolve_call_path(s, path, true, r)) return failed(s, e);
    // An existing file and an existing folder are refused alike.
    if (r.kind != HostKind::missing) return failed(s, machine::k_err_access_denied);
    if (!is_valid_new_name(r.dos_parts.back()) || dos_dir_text(r.dos_parts).size() > k_dos_dir_max)
        return failed(s, machine::k_err_path_not_found);
    bool made = s.drives[size_t(r.drive)].storage->make_folder(r.host);
    // Done before the result is looked at, so it happens on failure too.
    forget_listings(s);
    if (!made) return failed(s, machine::k_err_access_denied);
    return 1;
}

long dos_time_of_day_seconds(Machine& m) {
    // Drive -1 stands for no drive: drive_call skips the disk delay but still raises a break if a
    // stop is waiting.
    drive_call(dos_state(m), -1);
    uint64_t ms = m.time().now_ms();
    // The front end is told how many milliseconds remain until the seconds change: 655 at 12,345
    // ms, and 1000, not 0, exactly on a second.
    m.frontend().time_read(int(1000 - ms % 1000));
    m.time().idle();
    // Uses the reading taken before idling and wraps at midnight: 90,061,000 ms gives 3661, or
    // 01:01:01.
    return long(ms / 1000 % 86400);
}

int dos_last_error(Machine& m) { return dos_state(m).last_error; }

}  // namespace machine
