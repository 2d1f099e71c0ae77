#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/dos.h"

namespace pc {

class DriveStorage;

// A host folder mounted as a drive. A folder that does not exist is a drive
// with no disk in it.
struct DriveConfig {
    std::string host_folder;
    bool read_only = false;
    int64_t free_bytes = -1;  // negative: what the host disk has (capped as DOS caps it)
    std::string start_dir;    // current directory at start, as a DOS path ("\\SOUNDS"); empty is the root
    int delay_ms = 0;  // what each DOS call on the drive takes, as on a diskette
    // Where the bytes live; null: host_folder. A MemoryDrive keeps them in memory.
    std::shared_ptr<DriveStorage> storage{};
};

// DOS on the emulated PC: drives over host folders (or trees in memory), one
// per drive letter (0 = A). Its services are the seam's (machine/dos.h),
// defined beside the state they work on; what is here is for the host and
// the machine itself. Paths are DOS paths: an optional drive and colon,
// backslashes (a slash is accepted too), names matched without regard to
// case in their 8.3 form or as the host spells them.
class Dos {
public:
    explicit Dos(machine::Machine& machine);
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    void mount(int drive, const DriveConfig& config);
    // The drive's current directory set as a start directory is at mount.
    void start_in(int drive, const std::string& start_dir);
    void unmount(int drive);
    bool is_mounted(int drive) const;
    // The host file or folder a DOS path names now (empty when none): for the
    // host and tests, never for program code.
    std::string host_path(const std::string& dos_path);

    // The machine's housekeeping.
    void install_default_critical_error_handler();
    void close_all_files();

    struct State;  // drives, open files: defined where the services are
    State& state() { return *state_; }

private:
    std::unique_ptr<State> state_;
};

}  // namespace pc
