#pragma once
#include <stddef.h>

// The rules of the C library's file streams, written once for both machines:
// the open modes, text mode (Ctrl-Z ends a read, CR LF reads as LF, LF
// writes as CR LF), reads through a buffer, writes straight to the file so
// that a short write (a full disk) shows in the very call that made it and
// again at close. The seam's C library (clib/streams.cpp) supplies where
// the bytes go, the seam's DOS handles, as a struct
// with read(handle, data, bytes) and write(handle, data, bytes) giving the
// count moved (negative: failed), seek_by(handle, delta) from the current
// place and seek_to_end(handle); to open, open(path, for_read, for_write)
// and create(path) giving a handle or -1, and not_found() telling whether
// the last failure was a missing file.
// Freestanding: no library beyond <stddef.h>, no exceptions, no virtuals.
namespace textrules {

constexpr int k_stream_end = -1;
constexpr int k_ctrl_z = 0x1A;
constexpr int k_stream_buffer_bytes = 512;

struct StreamState {
    int handle = -1;  // -1: not open
    bool text = true;
    bool readable = false;
    bool writable = false;
    bool append = false;
    bool eof = false;
    bool write_failed = false;
    char buffer[k_stream_buffer_bytes] = {};
    int used = 0;  // bytes read ahead into buffer
    int next = 0;  // the first of them the program has not had yet
};

// "r", "w" or "a", then any of '+', 'b', 't'; anything else is refused.
struct OpenMode {
    char kind = 0;
    bool plus = false;
    bool text = true;
};

inline bool parse_mode(const char* mode, OpenMode& out) {
    if (!mode) return false;
    out = OpenMode{};
    out.kind = mode[0];
    if (out.kind != 'r' && out.kind != 'w' && out.kind != 'a') return false;
    for (const char* m = mode + 1; *m; ++m) {
        if (*m == '+') {
            out.plus = true;
        } else if (*m == 'b') {
            out.text = false;
        } else if (*m == 't') {
            out.text = true;
        } else {
            return false;
        }
    }
    return true;
}

// The handle a mode opens: "r" an existing file, "w" a new empty one, "a"
// an existing file or else a new one, at its end; -1 on failure.
template <class Files>
int open_handle(Files& files, const char* path, const OpenMode& mode) {
    if (mode.kind == 'r') return files.open(path, true, mode.plus);
    if (mode.kind == 'w') return files.create(path);
    int handle = files.open(path, mode.plus, true);
    if (handle < 0 && files.not_found()) handle = files.create(path);
    if (handle >= 0) files.seek_to_end(handle);
    return handle;
}

// A fresh stream on an opened handle.
inline void start_stream(StreamState& s, int handle, const OpenMode& mode) {
    s = StreamState{};
    s.handle = handle;
    s.text = mode.text;
    s.readable = mode.kind == 'r' || mode.plus;
    s.writable = mode.kind != 'r' || mode.plus;
    s.append = mode.kind == 'a';
}

template <class Files>
bool refill(Files& files, StreamState& s) {
    s.next = 0;
    long n = files.read(s.handle, s.buffer, long(k_stream_buffer_bytes));
    s.used = n > 0 ? int(n) : 0;  // a failed read ends the data, as end of file does
    return s.used > 0;
}

template <class Files>
int get_char(Files& files, StreamState& s) {
    if (!s.readable || s.eof) return k_stream_end;
    if (s.next == s.used && !refill(files, s)) {
        s.eof = true;
        return k_stream_end;
    }
    int c = static_cast<unsigned char>(s.buffer[s.next++]);
    if (!s.text) return c;
    if (c == k_ctrl_z) {
        --s.next;  // reading stays at the end mark
        s.eof = true;
        return k_stream_end;
    }
    if (c == '\r') {
        if (s.next == s.used && !refill(files, s)) return c;
        if (s.buffer[s.next] == '\n') {
            ++s.next;
            return '\n';
        }
    }
    return c;
}

// Bytes for the program; binary reads of a buffer or more go straight to the file.
template <class Files>
size_t read_bytes(Files& files, StreamState& s, char* out, size_t bytes) {
    size_t done = 0;
    if (s.text || !s.readable) {
        for (; done < bytes; ++done) {
            int c = get_char(files, s);
            if (c == k_stream_end) break;
            out[done] = char(c);
        }
        return done;
    }
    while (done < bytes && !s.eof) {
        if (s.next < s.used) {
            while (done < bytes && s.next < s.used) out[done++] = s.buffer[s.next++];
            continue;
        }
        if (bytes - done >= size_t(k_stream_buffer_bytes)) {
            long n = files.read(s.handle, out + done, long(bytes - done));
            if (n <= 0) break;
            done += size_t(n);
            continue;
        }
        if (!refill(files, s)) break;
    }
    if (done < bytes) s.eof = true;
    return done;
}

// A line with its LF, cut to size - 1 bytes; null at the end of the data.
template <class Files>
char* get_line(Files& files, StreamState& s, char* buffer, int size) {
    if (size <= 0) return nullptr;
    int n = 0;
    while (n < size - 1) {
        int c = get_char(files, s);
        if (c == k_stream_end) break;
        buffer[n++] = char(c);
        if (c == '\n') break;
    }
    if (n == 0 && size > 1) return nullptr;
    buffer[n] = 0;
    return buffer;
}

// The place the program sees is behind the handle by what is read ahead.
template <class Files>
void drop_read_ahead(Files& files, StreamState& s) {
    if (s.used > s.next) files.seek_by(s.handle, -long(s.used - s.next));
    s.used = s.next = 0;
}

template <class Files>
bool raw_write(Files& files, StreamState& s, const char* data, long bytes, long& written) {
    long n = files.write(s.handle, data, bytes);
    written = n < 0 ? 0 : n;
    if (n < bytes) s.write_failed = true;
    return n == bytes;
}

// How many of the program's bytes reached the file whole.
template <class Files>
size_t write_bytes(Files& files, StreamState& s, const char* data, size_t bytes) {
    if (!s.writable || bytes == 0) return 0;
    drop_read_ahead(files, s);
    if (s.append) files.seek_to_end(s.handle);
    long written = 0;
    if (!s.text) {
        raw_write(files, s, data, long(bytes), written);
        return size_t(written);
    }
    // Through a small buffer, LF as CR LF.
    char out[256];
    size_t done = 0;
    while (done < bytes) {
        long n = 0;
        size_t taken = done;
        while (taken < bytes && n + 2 <= long(sizeof out)) {
            if (data[taken] == '\n') out[n++] = '\r';
            out[n++] = data[taken++];
        }
        if (!raw_write(files, s, out, n, written)) {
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

}  // namespace textrules
