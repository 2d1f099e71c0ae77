// The C library's file streams, once for both machines: the stream rules of
// textrules/ over the seam's DOS handles, each stream from the machine's pool.
#include "clib/machine_parts.h"
#include "machine/dos.h"
#include "machine/stdio.h"

namespace machine {

namespace {

// Where the stream rules find the bytes: the seam's DOS handles.
struct SeamFiles {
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
    bool not_found() const { return dos_last_error(machine) == k_err_file_not_found; }
};

// The bytes of count items of size, or 0 when there are none or too many to count.
size_t item_bytes(size_t size, size_t count) {
    if (size == 0 || count == 0 || count > size_t(-1) / size) return 0;
    return size * count;
}

}  // namespace

Stream* fopen(Machine& machine, const char* path, const char* mode) {
    textrules::OpenMode open_mode;
    if (!path || !textrules::parse_mode(mode, open_mode)) return nullptr;
    // A stream first: with none left, no file is made or cut short.
    Stream* stream = clib::take_stream(machine);
    if (!stream) return nullptr;
    SeamFiles files{machine};
    int handle = textrules::open_handle(files, path, open_mode);
    if (handle < 0) {
        clib::give_back_stream(machine, stream);
        return nullptr;
    }
    textrules::start_stream(*stream, handle, open_mode);
    return stream;
}

int fclose(Machine& machine, Stream* stream) {
    if (!clib::is_open_stream(machine, stream)) return textrules::k_stream_end;
    int result = stream->write_failed ? textrules::k_stream_end : 0;
    if (!dos_close(machine, stream->handle)) result = textrules::k_stream_end;
    clib::give_back_stream(machine, stream);
    return result;
}

size_t fread(Machine& machine, void* buffer, size_t size, size_t count, Stream* stream) {
    size_t bytes = item_bytes(size, count);
    if (bytes == 0 || !clib::is_open_stream(machine, stream)) return 0;
    SeamFiles files{machine};
    return textrules::read_bytes(files, *stream, static_cast<char*>(buffer), bytes) / size;
}

size_t fwrite(Machine& machine, const void* buffer, size_t size, size_t count, Stream* stream) {
    size_t bytes = item_bytes(size, count);
    if (bytes == 0 || !clib::is_open_stream(machine, stream)) return 0;
    SeamFiles files{machine};
    return textrules::write_bytes(files, *stream, static_cast<const char*>(buffer), bytes) / size;
}

char* fgets(Machine& machine, char* buffer, int size, Stream* stream) {
    if (!clib::is_open_stream(machine, stream)) return nullptr;
    SeamFiles files{machine};
    return textrules::get_line(files, *stream, buffer, size);
}

long filelength(Machine& machine, Stream* stream) {
    if (!clib::is_open_stream(machine, stream)) return -1;
    long here = dos_seek(machine, stream->handle, 0, k_seek_cur);
    long end = dos_seek(machine, stream->handle, 0, k_seek_end);
    if (here >= 0) dos_seek(machine, stream->handle, here, k_seek_set);
    return end;
}

}  // namespace machine
