#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// What a bounded read of a file found.
struct BoundedRead {
    std::vector<uint8_t> bytes;  // the file's first bytes, as many as asked for
    int64_t size = 0;            // its size; for a FIFO or a device, the bytes seen (at most limit + 1)
    bool over_limit = false;     // size > limit: nothing of a regular file is read then
    bool size_is_a_lower_bound = false;  // a FIFO or device that was not read to its end
};

// Reads a whole file of at most `limit` bytes. A regular file's size comes
// from the file system, so one over the limit is not read at all; a FIFO or
// a device is read up to limit + 1 bytes. A directory, or a file that cannot
// be opened or read, fails with `error`.
bool read_bounded(const std::string& path, int64_t limit, BoundedRead& out, std::string& error);

// The first `keep` bytes of a file, and its size as read_bounded finds it,
// holding no more than `keep` bytes.
bool read_head(const std::string& path, size_t keep, int64_t limit, BoundedRead& out, std::string& error);

// Writes the bytes to a temporary file beside `path` and renames it over
// `path` only once everything is written, so that `path` is never left
// half-written; on any failure the temporary file is removed.
bool write_file_atomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// The temporary file being written, for a signal handler that removes it
// (empty when none); an async-signal-safe read of a NUL-terminated path.
const char* temporary_file_in_progress();

}  // namespace tools
