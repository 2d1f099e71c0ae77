// Writes the demo sounds into the folder given; run by the build.
#include <cstdio>
#include <filesystem>

#include "tools/demo_sounds.h"
#include "tools/file_io.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_sounds FOLDER\n");
        return 2;
    }
    std::error_code ec;
    // The error code is not looked at: if the folder cannot be made, the first write below fails
    // and reports it.
    std::filesystem::create_directories(argv[1], ec);
    for (const tools::DemoFile& f : tools::make_demo_files()) {
        std::string path = (std::filesystem::path(argv[1]) / f.name).string();
        std::string error;
        // The first failure ends the run; files already written stay in the folder.
        if (!tools::write_file_atomically(path, f.bytes, error)) {
            std::fprintf(stderr, "make_demo_sounds: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
