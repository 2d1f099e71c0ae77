// The C library's file streams over the emulated DOS's handles, by the
// shared stream rules.
#include "pc/stdio.h"

#include <cstdint>

#include "pc/dos/dos.h"
#include "textrules/text_stream.h"

// Gives a program C-style streams on emulated DOS handles. fopen parses the mode, gets a handle
// and starts a stream record, which the map owns under the record's own address; callers hold that
// address as a bare pointer. Calls that take a stream look the pointer up before touching it, so
// null or a pointer not in the map gets the failure result. Reads and writes go through the shared
// rules, which reach DOS by way of a DosFiles made for the call.
struct machine::Stream : textrules::StreamState {};

namespace pc {

namespace {

// Where the shared stream rules find the bytes: the emulated DOS's handles.
struct DosFiles {
    Dos& dos;
    long read(int handle, void* data, long bytes) { return dos.read(handle, data, bytes); }
    long write(int handle, const void* data, long bytes) { return dos.write(handle, data, bytes); }
    void seek_by(int handle, long delta) { dos.seek(handle, delta, machine::k_seek_cur); }
    void seek_to_end(int handle) { dos.seek(handle, 0, machine::k_seek_end); }
    int open(const char* path, bool for_read, bool for_write) {
        return dos.open(path, for_read && for_write ? machine::k_open_read_write : for_write ? machine::k_open_write : machine::k_open_read);
    }
    int create(const char* path) { return dos.create(path); }
    bool not_found() const { return dos.last_error() == machine::k_err_file_not_found; }
};

}  // namespace

Stdio::Stdio(Dos& dos) : dos_(dos) {}
Stdio::~Stdio() { close_all(); }

machine::Stream* Stdio::fopen(const char* path, const char* mode) {
    textrules::OpenMode open_mode;
    if (!path || !textrules::parse_mode(mode, open_mode)) return nullptr;
    DosFiles files{dos_};
    int handle = textrules::open_handle(files, path, open_mode);
    if (handle < 0) return nullptr;
    auto stream = std::make_unique<machine::Stream>();
    textrules::start_stream(*stream, handle, open_mode);
    machine::Stream* raw = stream.get();
    streams_[raw] = std::move(stream);
    return raw;
}

int Stdio::fclose(machine::Stream* stream) {
    auto it = streams_.find(stream);
    if (it == streams_.end()) return k_eof;
    // Taken before the erase, which destroys the record; an earlier failed write yields k_eof even
    // when the close succeeds.
    int result = stream->write_failed ? k_eof : 0;
    if (!dos_.close(stream->handle)) result = k_eof;
    streams_.erase(it);
    return result;
}

size_t Stdio::fread(void* buffer, size_t size, size_t count, machine::Stream* stream) {
    if (!streams_.count(stream) || size == 0 || count == 0) return 0;
    // Keeps size * count from wrapping: with size 4, a count above SIZE_MAX / 4 returns 0 before
    // anything is read.
    if (count > SIZE_MAX / size) return 0;
    DosFiles files{dos_};
    // Whole items only: 10 bytes read with size 4 count as 2.
    return textrules::read_bytes(files, *stream, static_cast<char*>(buffer), size * count) / size;
}

size_t Stdio::fwrite(const void* buffer, size_t size, size_t count, machine::Stream* stream) {
    if (!streams_.count(stream) || size == 0 || count == 0) return 0;
    if (count > SIZE_MAX / size) return 0;
    DosFiles files{dos_};
    return textrules::write_bytes(files, *stream, static_cast<const char*>(buffer), size * count) / size;
}

char* Stdio::fgets(char* buffer, int size, machine::Stream* stream) {
    if (!streams_.count(stream)) return nullptr;
    DosFiles files{dos_};
    return textrules::get_line(files, *stream, buffer, size);
}

long Stdio::filelength(machine::Stream* stream) {
    if (!streams_.count(stream)) return -1;
    long here = dos_.seek(stream->handle, 0, machine::k_seek_cur);
    long end = dos_.seek(stream->handle, 0, machine::k_seek_end);
    // Finding the end moved the file position; it goes back, unless asking for it failed.
    if (here >= 0) dos_.seek(stream->handle, here, machine::k_seek_set);
    return end;
}

void Stdio::close_all() {
    // Handles are closed before clear destroys the records holding them; the emptied map leaves
    // the destructor's call nothing to do.
    for (auto& [raw, owned] : streams_) dos_.close(owned->handle);
    streams_.clear();
}

}  // namespace pc
