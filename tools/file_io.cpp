#include "tools/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace tools {

namespace {

char g_temporary[4096];

std::string system_error(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

bool write_all(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// mkstemp makes the file 0600; a converted sound should get the usual mode.
void give_usual_mode(int fd) {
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
        pthread_sigmask(SIG_BLOCK, &set, &saved_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t saved_;
};

}  // namespace

bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot read " + path + ": it is a directory";
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = system_error("cannot open", path);
        return false;
    }
    bytes.clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) {
        error = system_error("cannot read", path);
        return false;
    }
    return true;
}

bool write_file_atomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::filesystem::path target(path);
    std::filesystem::path dir = target.parent_path();
    std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    if (temp.size() >= sizeof g_temporary) {
        error = "cannot write " + path + ": the path is too long";
        return false;
    }
    int fd;
    {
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
    bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
    if (!ok) error = system_error("cannot write", path);
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = system_error("cannot write", path);
    }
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
