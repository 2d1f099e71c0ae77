#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The demo sounds that the build puts in samples/sounds: enough files, and
// odd enough ones, to show everything that listen does with a directory.
namespace tools {

struct DemoFile {
    std::string name;  // upper-case 8.3
    std::string description;
    std::vector<uint8_t> bytes;
};

std::vector<DemoFile> make_demo_files();

// The demo sounds of the demo diskettes (samples/diskette-sounds): smaller,
// so that the full system keeps the installer's promise of 730 Kbytes.
std::vector<DemoFile> make_diskette_files();

}  // namespace tools
