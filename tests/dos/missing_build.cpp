// The comparisons with the DOS build need its executables (the build makes
// them where the DOS build's tools are there) and
// DOSBox. A plain cmake build and ctest without them skip every comparison
// with one line saying what is missing; `make test` sets
// QUAVOX_REQUIRE_DOS_TESTS, so in CI a missing step fails instead.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dosbox.h"

namespace {

namespace fs = std::filesystem;

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = end > at ? dirs.substr(at, end - at) : ".";
        if (access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

// What the comparisons lack, or "" when they can run.
std::string missing() {
    for (const char* program : {"LISTEN.EXE", "VOLUME.EXE", "INSTALL.EXE", "TYPIST.EXE", "RTCHECK.EXE", "HANDLERS.EXE",
                                "SCREENCK.EXE"}) {
        fs::path p = dostest::dos_program(program);
        if (!fs::exists(p))
            return p.string() + " is missing: the build makes the DOS executables where the DOS build's tools are there "
                                "(`scripts/install-deps.sh dos` installs them)";
    }
    if (!on_path("dosbox")) return "dosbox is not installed: `scripts/install-deps.sh dos` installs it";
    return "";
}

}  // namespace

namespace dostest {

void NeedsDosBuild::SetUp() {
    static const std::string why = missing();
    if (why.empty()) return;
    const char* required = std::getenv("QUAVOX_REQUIRE_DOS_TESTS");
    if (required && *required) FAIL() << why;
    GTEST_SKIP() << why;
}

}  // namespace dostest
