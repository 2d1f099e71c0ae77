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

// DOS services over host folders, one per drive letter (0 = A).
// Paths are DOS paths: an optional drive and colon, backslashes (a slash is
// accepted too), names matched without regard to case in their 8.3 form or
// as the host spells them. Functions give 1 or a handle on success and 0 or
// -1 on failure, with last_error() set.
class Dos {
public:
    explicit Dos(machine::Machine& machine);
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    void mount(int drive, const DriveConfig& config);
    void unmount(int drive);
    bool is_mounted(int drive) const;
    // The host file or folder a DOS path names now (empty when none): for the
    // host and tests, never for program code.
    std::string host_path(const std::string& dos_path);

    int default_drive() const;                        // 19h: 0 = A; C: until another is selected
    int select_drive(int drive);                      // 0Eh: gives the number of drives
    int current_directory(int drive, char out[64]);   // 47h: drive 0 = default, 1 = A; no drive, no leading backslash
    int change_directory(const char* path);           // 3Bh
    int make_directory(const char* path);             // 39h
    int free_space(int drive, machine::DiskFree& out);         // 36h: drive 0 = default, 1 = A

    int find_first(const char* pattern, int attrib, machine::FindData& dta);  // 4Eh
    int find_next(machine::FindData& dta);                                    // 4Fh

    int create(const char* path, int attrib = 0);   // 3Ch: a handle or -1
    int open(const char* path, int mode);           // 3Dh: a handle or -1
    int close(int handle);                          // 3Eh
    long read(int handle, void* buffer, long bytes);         // 3Fh: bytes read or -1
    long write(int handle, const void* buffer, long bytes);  // 40h: bytes written (short on a full disk) or -1
    long seek(int handle, long offset, int origin);          // 42h: new position or -1
    int delete_file(const char* path);                       // 41h
    int rename_file(const char* from, const char* to);       // 56h
    int get_attributes(const char* path, int& attrib);       // 43h
    // 60h: the full path of the file a path names ("C:\SUB\FILE.TXT"), into
    // out of out_bytes (DOS gives 128). A host link to a file inside the
    // drive names that file, so a program can replace it where it lies.
    int true_name(const char* path, char* out, size_t out_bytes);

    void time_of_day(int& hours, int& minutes, int& seconds, int& hundredths);  // 2Ch
    long time_of_day_seconds();

    int last_error() const { return last_error_; }

    // The machine's housekeeping.
    void install_default_critical_error_handler();
    void close_all_files();

    struct State;  // drives, open files: defined where the services are

private:
    int failed(int error);  // sets last_error(), gives 0
    int take_next_match(machine::FindData& dta);
    long long_failed(int error) {
        failed(error);
        return -1;
    }
    int handle_failed(int error) {  // for services that give a handle or -1
        failed(error);
        return -1;
    }

    machine::Machine& machine_;
    std::unique_ptr<State> state_;
    int last_error_ = 0;
};

}  // namespace pc
