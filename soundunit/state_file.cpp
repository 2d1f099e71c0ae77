/*
 * Keeps one number, the level, as a "level=N" text line in a file in a given folder. Loading
 * accepts only a short regular file of exactly that form and answers -1 for anything else. Saving
 * writes a temporary file beside the real one and renames it over, making the folder only when the
 * first attempt shows it missing.
 */
#include "soundunit/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace soundunit {

namespace {

constexpr const char* k_level_file = "level";
constexpr const char* k_level_key = "level=";
constexpr size_t k_max_state_bytes = 64;

std::string failure(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// write may take only part of the text, so the loop goes on from what is done.
bool write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

std::string level_file_path(const std::string& dir) { return dir + "/" + k_level_file; }

bool make_state_folder(const std::string& dir) {
    // Nearly always there already: one look instead of a mkdir per part.
    struct stat st;
    if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    for (size_t i = 1; i <= dir.size(); ++i) {
        // Stops at each slash and at the end: "/a/b" makes "/a" at i = 2, then "/a/b" at i = 4.
        if (i != dir.size() && dir[i] != '/') continue;
        std::string part = dir.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int open_regular_file(const std::string& path, int flags) {
    int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        // Set after close, which may itself change errno.
        errno = EINVAL;
        return -1;
    }
    return fd;
}

int load_level(const std::string& dir) {
    if (dir.empty()) return -1;
    int fd = open_regular_file(level_file_path(dir), O_RDONLY);
    if (fd < 0) return -1;
    // One byte over the limit, so that a file of 65 bytes or more shows itself as too long.
    std::string text(k_max_state_bytes + 1, '\0');
    size_t got = 0;
    while (got < text.size()) {
        ssize_t n = read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    close(fd);
    text.resize(got);
    if (text.size() > k_max_state_bytes) return -1;
    if (!text.empty() && text.back() == '\n') text.pop_back();

    std::string key = k_level_key;
    // A text shorter than the key fails here too, which keeps the substr below in range.
    if (text.compare(0, key.size(), key) != 0) return -1;
    std::string digits = text.substr(key.size());
    // Three digits at most keep the sum far from overflow; 999 is still refused by the range
    // check.
    if (digits.empty() || digits.size() > 3) return -1;
    int level = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        level = level * 10 + (c - '0');
    }
    return level <= 255 ? level : -1;
}

std::string save_level(const std::string& dir, int level) {
    if (dir.empty()) return "";
    std::string path = level_file_path(dir);
    // Something else by that name (a FIFO, a device, a folder) is not ours to replace.
    struct stat st;
    // A symbolic link passes, and the rename replaces the link itself, not its target.
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        errno = EINVAL;
        return "cannot write " + path + ": not a regular file";
    }
    std::string temp = dir + "/." + k_level_file + ".XXXXXX";
    int fd = mkstemp(temp.data());
    // The folder is made when first missing, not looked for at every save.
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        if (!make_state_folder(dir)) return failure("cannot make the state folder", dir);
        temp = dir + "/." + k_level_file + ".XXXXXX";
        fd = mkstemp(temp.data());
    }
    if (fd < 0) return failure("cannot write", temp);
    std::string text = std::string(k_level_key) + std::to_string(level) + '\n';
    // The bytes reach the disk before the rename gives them the real name.
    bool ok = write_all(fd, text) && fsync(fd) == 0;
    int saved_errno = errno;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        // With ok still true it was the rename that failed, so its errno is the one to report.
        if (ok) saved_errno = errno;
        unlink(temp.c_str());
        errno = saved_errno;
        return failure("cannot write", path);
    }
    return "";
}

}  // namespace soundunit
