#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// Writes the bytes to a temporary file beside `path` and renames it over
// `path` only once everything is written, so that `path` is never left
// half-written; on any failure the temporary file is removed.
bool write_file_atomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// The temporary file being written, for a signal handler that removes it
// (empty when none); an async-signal-safe read of a NUL-terminated path.
const char* temporary_file_in_progress();

}  // namespace tools
