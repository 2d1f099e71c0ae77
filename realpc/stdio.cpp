// The C library's file streams over DOS handles, with the emulated PC's
// rules: reads go through a buffer; writes go straight to DOS, so that a
// short write (a full disk) shows in the very call that made it and again
// at fclose. Text mode ends reading at Ctrl-Z, reads CR LF as LF and writes
// LF as CR LF.
#include <stdlib.h>

#include "realpc/real_machine.h"

namespace pc {

constexpr int k_stream_buffer_bytes = 512;
constexpr int k_ctrl_z = 0x1A;
constexpr int k_end = -1;

struct Stream {
    int handle = -1;  // -1: the slot is free
    bool text = true;
    bool readable = false;
    bool writable = false;
    bool append = false;
    bool eof = false;
    bool write_failed = false;
    char buffer[k_stream_buffer_bytes];
    int used = 0;  // bytes read ahead into buffer
    int next = 0;  // the first of them the program has not had yet
};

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

bool refill(Machine& machine, Stream& s) {
    s.next = 0;
    long n = dos_read(machine, s.handle, s.buffer, k_stream_buffer_bytes);
    s.used = n > 0 ? int(n) : 0;
    return s.used > 0;
}

int raw_get(Machine& machine, Stream& s) {
    if (s.next == s.used && !refill(machine, s)) return k_end;
    return static_cast<unsigned char>(s.buffer[s.next++]);
}

int get_char(Machine& machine, Stream& s) {
    if (!s.readable || s.eof) return k_end;
    int c = raw_get(machine, s);
    if (c == k_end) {
        s.eof = true;
        return k_end;
    }
    if (!s.text) return c;
    if (c == k_ctrl_z) {
        --s.next;  // reading stays at the end mark
        s.eof = true;
        return k_end;
    }
    if (c == '\r') {
        if (s.next == s.used && !refill(machine, s)) return c;
        if (s.buffer[s.next] == '\n') {
            ++s.next;
            return '\n';
        }
    }
    return c;
}

// The position the program sees is behind the handle by what is read ahead.
void drop_read_ahead(Machine& machine, Stream& s) {
    if (s.used > s.next) dos_seek(machine, s.handle, -long(s.used - s.next), k_seek_cur);
    s.used = s.next = 0;
}

bool raw_write(Machine& machine, Stream& s, const char* data, long bytes, long& written) {
    long n = dos_write(machine, s.handle, data, bytes);
    written = n < 0 ? 0 : n;
    if (n < bytes) s.write_failed = true;
    return n == bytes;
}

// How many of the program's bytes reached the file whole.
size_t write_bytes(Machine& machine, Stream& s, const char* data, size_t bytes) {
    if (!s.writable || bytes == 0) return 0;
    drop_read_ahead(machine, s);
    if (s.append) dos_seek(machine, s.handle, 0, k_seek_end);
    long written = 0;
    if (!s.text) {
        raw_write(machine, s, data, long(bytes), written);
        return size_t(written);
    }
    // Line by line through a small buffer, LF as CR LF.
    char out[256];
    size_t done = 0;
    while (done < bytes) {
        long n = 0;
        size_t taken = done;
        while (taken < bytes && n + 2 <= long(sizeof out)) {
            if (data[taken] == '\n') out[n++] = '\r';
            out[n++] = data[taken++];
        }
        if (!raw_write(machine, s, out, n, written)) {
            // Count the program's bytes that went out whole.
            long used = 0;
            while (done < taken) {
                long need = data[done] == '\n' ? 2 : 1;
                if (used + need > written) break;
                used += need;
                ++done;
            }
            return done;
        }
        done = taken;
    }
    return done;
}

}  // namespace

Stream* fopen(Machine& machine, const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    char kind = mode[0];
    if (kind != 'r' && kind != 'w' && kind != 'a') return nullptr;
    bool plus = false, text = true;
    for (const char* m = mode + 1; *m; ++m) {
        if (*m == '+') {
            plus = true;
        } else if (*m == 'b') {
            text = false;
        } else if (*m == 't') {
            text = true;
        } else {
            return nullptr;
        }
    }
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
    int handle = -1;
    if (kind == 'r') {
        handle = dos_open(machine, path, plus ? k_open_read_write : k_open_read);
    } else if (kind == 'w') {
        handle = dos_create(machine, path, 0);
    } else {
        handle = dos_open(machine, path, plus ? k_open_read_write : k_open_write);
        if (handle < 0 && machine.last_error == k_err_file_not_found) handle = dos_create(machine, path, 0);
        if (handle >= 0) dos_seek(machine, handle, 0, k_seek_end);
    }
    if (handle < 0) return nullptr;
    *s = Stream{};
    s->handle = handle;
    s->text = text;
    s->readable = kind == 'r' || plus;
    s->writable = kind != 'r' || plus;
    s->append = kind == 'a';
    return s;
}

int fclose(Machine& machine, Stream* stream) {
    if (!is_open(stream)) return k_end;
    int result = stream->write_failed ? k_end : 0;
    if (!dos_close(machine, stream->handle)) result = k_end;
    stream->handle = -1;
    return result;
}

size_t fread(Machine& machine, void* buffer, size_t size, size_t count, Stream* stream) {
    if (!is_open(stream) || size == 0 || count == 0) return 0;
    if (count > size_t(-1) / size) return 0;
    size_t bytes = size * count;
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    for (; done < bytes; ++done) {
        int c = get_char(machine, *stream);
        if (c == k_end) break;
        out[done] = char(c);
    }
    return done / size;
}

size_t fwrite(Machine& machine, const void* buffer, size_t size, size_t count, Stream* stream) {
    if (!is_open(stream) || size == 0 || count == 0) return 0;
    if (count > size_t(-1) / size) return 0;
    return write_bytes(machine, *stream, static_cast<const char*>(buffer), size * count) / size;
}

char* fgets(Machine& machine, char* buffer, int size, Stream* stream) {
    if (!is_open(stream) || size <= 0) return nullptr;
    int n = 0;
    while (n < size - 1) {
        int c = get_char(machine, *stream);
        if (c == k_end) break;
        buffer[n++] = char(c);
        if (c == '\n') break;
    }
    if (n == 0 && size > 1) return nullptr;
    buffer[n] = 0;
    return buffer;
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

}  // namespace pc

namespace realpc {

void close_all_streams(pc::Machine& machine) {
    for (pc::Stream& s : pc::g_streams) {
        if (s.handle >= 0) pc::fclose(machine, &s);
    }
}

}  // namespace realpc
