/*
 * Reads files up to a size limit and writes them by way of a temporary file that is renamed into
 * place. Both readers share read_up_to, which works on regular files, FIFOs and devices. The
 * writer keeps the temporary file's name in a global buffer so that a signal handler can find it,
 * and blocks the signals concerned whenever that name or the file behind it changes state.
 */
#include "tools/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace tools {

namespace {

// Empty except while a file is being written. There is one buffer for the whole process, so only
// one write may run at a time.
char g_temporary[4096];

// Reads errno, so it must be called before any other call, such as close, can change it.
std::string system_error(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

bool write_all(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes, so each round goes on from where the last
        // stopped. A return of 0 counts as failure, which keeps the loop from spinning.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// mkstemp makes the file 0600; a converted sound should get the usual mode.
void give_usual_mode(int fd) {
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives mode
    // 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
}

// The interrupt handler removes the file named in g_temporary, so the name
// must never be seen half written: hold the signals while it changes.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGHUP);
        // The earlier mask is kept and restored, so signals that the caller had already blocked
        // stay blocked.
        pthread_sigmask(SIG_BLOCK, &set, &saved_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t saved_;
};

bool read_up_to(const std::string& path, size_t keep, int64_t limit, bool head_of_any_size, BoundedRead& out,
                std::string& error) {
    out = BoundedRead{};
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = system_error("cannot open", path);
        return false;
    }
    // The open descriptor is examined rather than the path, so the answer is about the very file
    // that will be read.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "cannot read " + path + ": it is a directory" : system_error("cannot read", path);
        ::close(fd);
        return false;
    }
    bool regular = S_ISREG(st.st_mode);
    if (regular) {
        out.size = st.st_size;
        out.over_limit = out.size > limit;
        // This counts as success with no bytes, so callers must look at over_limit before using
        // them.
        if (out.over_limit && !head_of_any_size) {
            ::close(fd);
            return true;
        }
    }
    // Read until the end or until the limit is passed (a FIFO, a device, or
    // a file that grows while it is read).
    uint8_t chunk[65536];
    int64_t seen = 0;
    bool failed = false;
    while (seen <= limit) {
        // One byte past the limit is asked for: with a limit of 100, seeing 101 bytes proves that
        // the file is too long.
        size_t want = size_t(std::min<int64_t>(int64_t(sizeof chunk), limit + 1 - seen));
        ssize_t n = ::read(fd, chunk, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        // Bytes beyond keep are counted in seen but not stored.
        size_t room = keep > out.bytes.size() ? keep - out.bytes.size() : 0;
        out.bytes.insert(out.bytes.end(), chunk, chunk + std::min(size_t(n), room));
        seen += n;
        if (regular && out.bytes.size() >= keep) break;  // its size is known already
    }
    if (failed) error = system_error("cannot read", path);
    ::close(fd);
    if (failed) return false;
    // A regular file that grew past the limit during the read also ends up here, and its size
    // becomes a lower bound.
    if (!regular || seen > limit) {  // else the file system's size stands
        out.size = seen;
        out.over_limit = seen > limit;
        out.size_is_a_lower_bound = out.over_limit;
    }
    return true;
}

}  // namespace

bool read_bounded(const std::string& path, int64_t limit, BoundedRead& out, std::string& error) {
    return read_up_to(path, size_t(limit), limit, false, out, error);
}

bool read_head(const std::string& path, size_t keep, int64_t limit, BoundedRead& out, std::string& error) {
    return read_up_to(path, keep, limit, true, out, error);
}

bool write_file_atomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::filesystem::path target(path);
    std::filesystem::path dir = target.parent_path();
    // The temporary file lies in the target's own directory because rename cannot move a file
    // between file systems.
    std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    if (temp.size() >= sizeof g_temporary) {
        error = "cannot write " + path + ": the path is too long";
        return false;
    }
    int fd;
    {
        // Signals stay blocked until mkstemp has replaced the X's, so the handler sees either no
        // name or that of a real file.
        SignalsHeld held;
        std::memcpy(g_temporary, temp.c_str(), temp.size() + 1);
        fd = ::mkstemp(g_temporary);
        if (fd < 0) g_temporary[0] = '\0';
    }
    if (fd < 0) {
        error = system_error("cannot write", path);
        return false;
    }
    give_usual_mode(fd);
    // The data is flushed to disk before the rename, so a crash cannot leave the new name on a
    // file whose contents were never stored.
    bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
    if (!ok) error = system_error("cannot write", path);
    // close can report a late write error, so it counts too, but it does not replace an earlier
    // message.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = system_error("cannot write", path);
    }
    // Held until the buffer is cleared, so the handler never acts on a name that has already been
    // renamed or removed.
    SignalsHeld held;
    if (ok && std::rename(g_temporary, path.c_str()) != 0) {
        ok = false;
        error = system_error("cannot write", path);
    }
    if (!ok) ::unlink(g_temporary);
    g_temporary[0] = '\0';
    return ok;
}

const char* temporary_file_in_progress() { return g_temporary; }

}  // namespace tools
