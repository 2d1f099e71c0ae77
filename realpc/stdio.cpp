// The C library's file streams over DOS handles, by the shared stream rules.
#include <stdlib.h>

#include "realpc/real_machine.h"
#include "textrules/text_stream.h"

namespace machine {

struct Stream : textrules::StreamState {};

namespace {

// The programs keep two or three files open at most.
constexpr int k_streams = 6;
Stream g_streams[k_streams];

bool is_open(const Stream* s) {
    for (const Stream& slot : g_streams) {
        if (&slot == s && slot.handle >= 0) return true;
    }
    return false;
}

// Where the shared stream rules find the bytes: DOS handles.
struct DosFiles {
    Machine& machine;
    long read(int handle, void* data, long bytes) { return dos_read(machine, handle, data, bytes); }
    long write(int handle, const void* data, long bytes) { return dos_write(machine, handle, data, bytes); }
    void seek_by(int handle, long delta) { dos_seek(machine, handle, delta, k_seek_cur); }
    void seek_to_end(int handle) { dos_seek(machine, handle, 0, k_seek_end); }
    int open(const char* path, bool for_read, bool for_write) {
        return dos_open(machine, path,
                        for_read && for_write ? k_open_read_write : for_write ? k_open_write : k_open_read);
    }
    int create(const char* path) { return dos_create(machine, path, 0); }
    bool not_found() const { return machine.last_error == k_err_file_not_found; }
};

}  // namespace

Stream* fopen(Machine& machine, const char* path, const char* mode) {
    textrules::OpenMode open_mode;
    if (!path || !textrules::parse_mode(mode, open_mode)) return nullptr;
    Stream* s = nullptr;
    for (Stream& slot : g_streams) {
        if (slot.handle < 0) {
            s = &slot;
            break;
        }
    }
    if (s == nullptr) {
        machine.last_error = k_err_too_many_files;
        return nullptr;
    }
    DosFiles files{machine};
    int handle = textrules::open_handle(files, path, open_mode);
    if (handle < 0) return nullptr;
    textrules::start_stream(*s, handle, open_mode);
    return s;
}

int fclose(Machine& machine, Stream* stream) {
    if (!is_open(stream)) return textrules::k_stream_end;
    int result = stream->write_failed ? textrules::k_stream_end : 0;
    if (!dos_close(machine, stream->handle)) result = textrules::k_stream_end;
    stream->handle = -1;
    return result;
}

size_t fread(Machine& machine, void* buffer, size_t size, size_t count, Stream* stream) {
    if (!is_open(stream) || size == 0 || count == 0) return 0;
    if (count > size_t(-1) / size) return 0;
    DosFiles files{machine};
    return textrules::read_bytes(files, *stream, static_cast<char*>(buffer), size * count) / size;
}

size_t fwrite(Machine& machine, const void* buffer, size_t size, size_t count, Stream* stream) {
    if (!is_open(stream) || size == 0 || count == 0) return 0;
    if (count > size_t(-1) / size) return 0;
    DosFiles files{machine};
    return textrules::write_bytes(files, *stream, static_cast<const char*>(buffer), size * count) / size;
}

char* fgets(Machine& machine, char* buffer, int size, Stream* stream) {
    if (!is_open(stream)) return nullptr;
    DosFiles files{machine};
    return textrules::get_line(files, *stream, buffer, size);
}

long filelength(Machine& machine, Stream* stream) {
    if (!is_open(stream)) return -1;
    long here = dos_seek(machine, stream->handle, 0, k_seek_cur);
    long end = dos_seek(machine, stream->handle, 0, k_seek_end);
    if (here >= 0) dos_seek(machine, stream->handle, here, k_seek_set);
    return end;
}

void* malloc(Machine&, size_t bytes) { return ::malloc(bytes); }
void* calloc(Machine&, size_t count, size_t bytes) { return ::calloc(count, bytes); }
void free(Machine&, void* p) { ::free(p); }

}  // namespace machine

namespace realpc {

void close_all_streams(machine::Machine& machine) {
    for (machine::Stream& s : machine::g_streams) {
        if (s.handle >= 0) machine::fclose(machine, &s);
    }
}

}  // namespace realpc
