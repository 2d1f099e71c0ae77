#pragma once
#include <cstddef>
#include <memory>
#include <unordered_map>

#include "machine/stdio.h"

namespace pc {

class Dos;

constexpr int k_eof = -1;

// The C library's file streams on DOS handles. Text mode ("r", "w", "rt",
// "wt") ends reading at a Ctrl-Z byte, reads CR LF as one line feed and
// writes each line feed as CR LF; binary mode ("rb", "wb") passes bytes as
// they are. Functions keep the C library's results.
class Stdio {
public:
    explicit Stdio(Dos& dos);
    ~Stdio();
    Stdio(const Stdio&) = delete;
    Stdio& operator=(const Stdio&) = delete;

    machine::Stream* fopen(const char* path, const char* mode);  // null on failure
    int fclose(machine::Stream* stream);                         // 0, or k_eof when the data could not all be written
    size_t fread(void* buffer, size_t size, size_t count, machine::Stream* stream);
    size_t fwrite(const void* buffer, size_t size, size_t count, machine::Stream* stream);
    char* fgets(char* buffer, int size, machine::Stream* stream);
    long filelength(machine::Stream* stream);  // the file's size in bytes, or -1

    void close_all();  // at program end, as the C library's exit does

private:
    Dos& dos_;
    std::unordered_map<machine::Stream*, std::unique_ptr<machine::Stream>> streams_;
};

}  // namespace pc
