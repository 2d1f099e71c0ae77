// The destination prompt: a drive and directory typed by the user, or the
// default, tested and entered (made when it is not there yet).
#include <cstring>

#include "install/install.h"

namespace install {

namespace {

constexpr long k_seconds_per_day = 24L * 3600;
constexpr long k_created_pause_seconds = 3;

// A directory typed without its leading backslash (C:QUAVOX) would start
// from whatever directory is current on that drive, which the directory made
// here, the copies, the load lines and QVOX.BAT would each see differently:
// it is taken from the root. A path too long for the room is left as it is;
// DOS refuses one that long anyway.
void take_from_the_root(char* path) {
    size_t n = std::strlen(path);
    if (n < 3 || path[1] != ':' || path[2] == '\\' || path[2] == '/') return;
    if (n + 1 >= size_t(k_reply_bytes)) return;
    std::memmove(path + 3, path + 2, n - 1);
    path[2] = '\\';
}

void take_reply_as_destination(Install& in) {
    char* reply = in.reply;
    // A bare drive means its root: A: becomes A:\. Tested on the reply as
    // typed, before blanks are taken out.
    if (std::strlen(reply) == 2 && reply[1] == ':') std::strcat(reply, "\\");
    normalize_reply(reply);
    if (reply[0] == 0) std::strcpy(reply, k_default_destination);
    take_from_the_root(reply);
    std::strcpy(in.state.dest_path, reply);
}

}  // namespace

void choose_destination(Install& in) {
    while (!try_destination(in)) {
    }
}

int try_destination(Install& in) {
    machine::console_print(in.machine, "\n\n\nDestination path [ %s ]: ", k_default_destination);
    flush_keyboard(in);
    read_reply(in, in.reply);
    take_reply_as_destination(in);
    if (!split_destination(in, in.state.dest_path)) return 0;
    if (!is_hard_disk_destination(in)) return 1;
    if (test_drive(in, in.state.dest_drive) != 0) {
        machine::console_write(in.machine, "\nInvalid drive specified\n");
        return 0;
    }
    return enter_destination_directory(in);
}

int split_destination(Install& in, char* path) {
    if (path[0] == 0 || path[1] != ':') return 0;
    in.state.dest_drive = int16_t(static_cast<signed char>(path[0]) - 'A');
    in.state.dest_dir = path + 2;
    return 1;
}

int enter_destination_directory(Install& in) {
    const char* dir = in.state.dest_dir;
    if (machine::dos_change_directory(in.machine, dir)) return 1;
    if (!machine::dos_make_directory(in.machine, dir)) {
        machine::console_print(in.machine, "\nUnable to create directory %s", dir);
        return 0;
    }
    machine::console_print(in.machine, "\nDirectory %s has been created.\n", dir);
    machine::dos_change_directory(in.machine, dir);
    pause_seconds(in, k_created_pause_seconds);
    return 1;
}

void pause_seconds(Install& in, long seconds) {
    // Counted as time gone by rather than as a time to reach, so that a
    // pause that spans midnight ends too.
    long start = machine::dos_time_of_day_seconds(in.machine);
    for (;;) {
        long now = machine::dos_time_of_day_seconds(in.machine);
        long elapsed = (now - start + k_seconds_per_day) % k_seconds_per_day;
        if (elapsed >= seconds) return;
    }
}

}  // namespace install
