#pragma once
// A whole host file read at once, for checks on what a program wrote.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace support {

// The file's bytes; an empty string when it cannot be read.
inline std::string host_file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    return bytes.str();
}

inline std::vector<uint8_t> host_file_bytes(const std::filesystem::path& path) {
    std::string text = host_file_text(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace support
