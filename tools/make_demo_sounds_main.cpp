// Writes the demo sounds into the folder given; run by the build. With
// --diskettes, the smaller set that the demo diskettes carry.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/demo_sounds.h"
#include "tools/file_io.h"

int main(int argc, char** argv) {
    bool diskettes = argc == 3 && std::strcmp(argv[1], "--diskettes") == 0;
    if (argc != 2 && !diskettes) {
        std::fprintf(stderr, "usage: make_demo_sounds [--diskettes] FOLDER\n");
        return 2;
    }
    const char* folder = argv[argc - 1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const tools::DemoFile& f : diskettes ? tools::make_diskette_files() : tools::make_demo_files()) {
        std::string path = (std::filesystem::path(folder) / f.name).string();
        std::string error;
        if (!tools::write_file_atomically(path, f.bytes, error)) {
            std::fprintf(stderr, "make_demo_sounds: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
