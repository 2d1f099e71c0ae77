// The C library's file streams over DOS handles. Reads go through a buffer;
// writes go straight to DOS, so that a short write (a full disk) shows in
// the very call that made it and again when the stream is flushed or closed.
#include "pc/stdio.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pc/dos.h"

namespace pc {

namespace {
constexpr size_t k_read_buffer_bytes = 4096;
constexpr int k_ctrl_z = 0x1A;
}  // namespace

struct Stream {
    int handle = -1;
    bool text = true;
    bool readable = false;
    bool writable = false;
    bool append = false;
    bool eof = false;
    bool write_failed = false;
    std::vector<char> buffer;  // bytes read ahead from the file
    size_t next = 0;           // the first of them the program has not had yet

    size_t unread() const { return buffer.size() - next; }
};

namespace {

bool refill(Dos& dos, Stream& s) {
    s.buffer.resize(k_read_buffer_bytes);
    s.next = 0;
    long n = dos.read(s.handle, s.buffer.data(), long(s.buffer.size()));
    if (n < 0) n = 0;  // a failed read ends the data, as end of file does
    s.buffer.resize(size_t(n));
    return n > 0;
}

int raw_get(Dos& dos, Stream& s) {
    if (s.next == s.buffer.size() && !refill(dos, s)) return k_eof;
    return static_cast<unsigned char>(s.buffer[s.next++]);
}

int raw_peek(Dos& dos, Stream& s) {
    if (s.next == s.buffer.size() && !refill(dos, s)) return k_eof;
    return static_cast<unsigned char>(s.buffer[s.next]);
}

int get_char(Dos& dos, Stream& s) {
    if (!s.readable) return k_eof;
    if (s.eof) return k_eof;
    int c = raw_get(dos, s);
    if (c == k_eof) {
        s.eof = true;
        return k_eof;
    }
    if (!s.text) return c;
    if (c == k_ctrl_z) {
        --s.next;  // reading stays at the end mark
        s.eof = true;
        return k_eof;
    }
    if (c == '\r' && raw_peek(dos, s) == '\n') {
        ++s.next;
        return '\n';
    }
    return c;
}

// The file position the program sees is behind the handle by what is read ahead.
void drop_read_ahead(Dos& dos, Stream& s) {
    if (s.unread() > 0) dos.seek(s.handle, -long(s.unread()), k_seek_cur);
    s.buffer.clear();
    s.next = 0;
}

long raw_write(Dos& dos, Stream& s, const char* data, long bytes) {
    long n = dos.write(s.handle, data, bytes);
    if (n < bytes) {
        s.write_failed = true;
    }
    return n < 0 ? 0 : n;
}

// Gives how many of the program's bytes reached the file whole.
size_t write_bytes(Dos& dos, Stream& s, const char* data, size_t bytes) {
    if (!s.writable) return 0;
    if (bytes == 0) return 0;
    drop_read_ahead(dos, s);
    if (s.append) dos.seek(s.handle, 0, k_seek_end);
    if (!s.text) return size_t(raw_write(dos, s, data, long(bytes)));
    std::string out;
    out.reserve(bytes + bytes / 8);
    for (size_t i = 0; i < bytes; ++i) {
        if (data[i] == '\n') out += '\r';
        out += data[i];
    }
    long written = raw_write(dos, s, out.data(), long(out.size()));
    if (size_t(written) == out.size()) return bytes;
    size_t done = 0, used = 0;
    while (done < bytes) {
        size_t need = data[done] == '\n' ? 2 : 1;
        if (used + need > size_t(written)) break;
        used += need;
        ++done;
    }
    return done;
}

}  // namespace

Stdio::Stdio(Dos& dos) : dos_(dos) {}
Stdio::~Stdio() { close_all(); }

Stream* Stdio::fopen(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    char kind = mode[0];
    if (kind != 'r' && kind != 'w' && kind != 'a') return nullptr;
    bool plus = false, text = true;
    for (const char* m = mode + 1; *m; ++m) {
        if (*m == '+') plus = true;
        else if (*m == 'b') text = false;
        else if (*m == 't') text = true;
        else return nullptr;
    }
    int handle = -1;
    if (kind == 'r') {
        handle = dos_.open(path, plus ? k_open_read_write : k_open_read);
    } else if (kind == 'w') {
        handle = dos_.create(path);
    } else {
        handle = dos_.open(path, plus ? k_open_read_write : k_open_write);
        if (handle < 0 && dos_.last_error() == k_err_file_not_found) handle = dos_.create(path);
        if (handle >= 0) dos_.seek(handle, 0, k_seek_end);
    }
    if (handle < 0) return nullptr;
    auto stream = std::make_unique<Stream>();
    stream->handle = handle;
    stream->text = text;
    stream->readable = kind == 'r' || plus;
    stream->writable = kind != 'r' || plus;
    stream->append = kind == 'a';
    Stream* raw = stream.get();
    streams_[raw] = std::move(stream);
    return raw;
}

int Stdio::fclose(Stream* stream) {
    auto it = streams_.find(stream);
    if (it == streams_.end()) return k_eof;
    int result = stream->write_failed ? k_eof : 0;
    if (!dos_.close(stream->handle)) result = k_eof;
    streams_.erase(it);
    return result;
}

size_t Stdio::fread(void* buffer, size_t size, size_t count, Stream* stream) {
    if (!streams_.count(stream) || size == 0 || count == 0) return 0;
    if (count > SIZE_MAX / size) return 0;
    size_t bytes = size * count;
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    if (stream->text || !stream->readable) {
        for (; done < bytes; ++done) {
            int c = get_char(dos_, *stream);
            if (c == k_eof) break;
            out[done] = char(c);
        }
        return done / size;
    }
    while (done < bytes) {
        if (stream->unread() > 0) {
            size_t n = std::min(stream->unread(), bytes - done);
            std::memcpy(out + done, stream->buffer.data() + stream->next, n);
            stream->next += n;
            done += n;
            continue;
        }
        if (bytes - done >= k_read_buffer_bytes) {
            long n = dos_.read(stream->handle, out + done, long(bytes - done));
            if (n <= 0) break;
            done += size_t(n);
            continue;
        }
        if (!refill(dos_, *stream)) break;
    }
    if (done < bytes) stream->eof = true;
    return done / size;
}

size_t Stdio::fwrite(const void* buffer, size_t size, size_t count, Stream* stream) {
    if (!streams_.count(stream) || size == 0 || count == 0) return 0;
    if (count > SIZE_MAX / size) return 0;
    return write_bytes(dos_, *stream, static_cast<const char*>(buffer), size * count) / size;
}

char* Stdio::fgets(char* buffer, int size, Stream* stream) {
    if (!streams_.count(stream) || size <= 0) return nullptr;
    int n = 0;
    while (n < size - 1) {
        int c = get_char(dos_, *stream);
        if (c == k_eof) break;
        buffer[n++] = char(c);
        if (c == '\n') break;
    }
    if (n == 0 && size > 1) return nullptr;
    buffer[n] = 0;
    return buffer;
}

long Stdio::filelength(Stream* stream) {
    if (!streams_.count(stream)) return -1;
    long here = dos_.seek(stream->handle, 0, k_seek_cur);
    long end = dos_.seek(stream->handle, 0, k_seek_end);
    if (here >= 0) dos_.seek(stream->handle, here, k_seek_set);
    return end;
}

void Stdio::close_all() {
    for (auto& [raw, owned] : streams_) dos_.close(owned->handle);
    streams_.clear();
}

}  // namespace pc
