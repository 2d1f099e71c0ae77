#pragma once
#include <string>

// The master level kept between runs: one small text file in the state
// folder, replaced whole by a rename so that a crash leaves either the old
// file or the new one, never half of one.
namespace soundunit {

// The level kept in `dir`, 0..255; -1 when there is none or it cannot be
// read as one.
int load_level(const std::string& dir);

// Keeps `level`, making the folder when needed. Returns "" or what went wrong.
std::string save_level(const std::string& dir, int level);

std::string level_file_path(const std::string& dir);

// Opens a file of the state folder only when it is a regular file, never
// waiting on a FIFO or a device: -1 otherwise. flags as for open(2).
int open_regular_file(const std::string& path, int flags);

// mkdir -p of the state folder, private to the user.
bool make_state_folder(const std::string& dir);

}  // namespace soundunit
