// Placeholder services until the DOS file system lands: every call fails.
#include "pc/dos.h"

#include "pc/machine.h"

namespace pc {

// Empty, yet it must be defined before the constructor and destructor below, since make_unique
// needs the complete type.
struct Dos::State {};

Dos::Dos(Machine& machine) : machine_(machine), state_(std::make_unique<State>()) {}
Dos::~Dos() = default;

void Dos::mount(int, const DriveConfig&) {}
void Dos::unmount(int) {}
bool Dos::is_mounted(int) const { return false; }
std::string Dos::host_path(const std::string&) { return {}; }
// Drives count from 0 for A, so 2 is C.
int Dos::default_drive() const { return 2; }
// The drive asked for is ignored; the answer is a count of 26 letters, A to Z.
int Dos::select_drive(int) { return 26; }
int Dos::current_directory(int, char out[64]) { out[0] = 0; return 1; }
int Dos::change_directory(const char*) { last_error_ = k_err_path_not_found; return 0; }
int Dos::make_directory(const char*) { last_error_ = k_err_path_not_found; return 0; }
int Dos::remove_directory(const char*) { last_error_ = k_err_path_not_found; return 0; }
int Dos::free_space(int, DiskFree&) { last_error_ = k_err_invalid_drive; return 0; }
int Dos::find_first(const char*, int, FindData&) { last_error_ = k_err_no_more_files; return 0; }
int Dos::find_next(FindData&) { last_error_ = k_err_no_more_files; return 0; }
// Calls that yield a handle fail with -1, the path calls above with 0; both set last_error_ first.
int Dos::create(const char*, int) { last_error_ = k_err_path_not_found; return -1; }
int Dos::open(const char*, int) { last_error_ = k_err_file_not_found; return -1; }
int Dos::close(int) { return 0; }
long Dos::read(int, void*, long) { return -1; }
long Dos::write(int, const void*, long) { return -1; }
long Dos::seek(int, long, int) { return -1; }
int Dos::delete_file(const char*) { return 0; }
int Dos::rename_file(const char*, const char*) { return 0; }
int Dos::get_attributes(const char*, int&) { return 0; }

// The clock is read once, before idling, so the four fields belong to the same instant. 3,725,678
// ms gives 1 hour, 2 minutes, 5 seconds and 67 hundredths; hours wrap at 24.
void Dos::time_of_day(int& hours, int& minutes, int& seconds, int& hundredths) {
    uint64_t ms = machine_.time.now_ms();
    machine_.time.idle();
    hours = int(ms / 3600000 % 24);
    minutes = int(ms / 60000 % 60);
    seconds = int(ms / 1000 % 60);
    hundredths = int(ms / 10 % 100);
}

// Hundredths are dropped: 01:02:05.67 gives 3725.
long Dos::time_of_day_seconds() {
    int h, m, s, c;
    time_of_day(h, m, s, c);
    return long(h) * 3600 + m * 60 + s;
}

void Dos::install_default_critical_error_handler() {}
void Dos::close_all_files() {}

}  // namespace pc
