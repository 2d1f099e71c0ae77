// The include check of the build, run on small trees of its own: an include
// across the layer graph fails naming the file, the line and the include;
// an include the graph allows passes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/temp_folder.h"

namespace {

struct CheckResult {
    // Stays at -1 when the command ended without an exit code, as when a signal killed it, so such
    // a run is not taken for a pass.
    int exit_code = -1;
    std::string output;
};

// Runs the build's own check script with its source root pointed at the tree. The files must be
// written before the call. Both output streams go to a log at the root of the same tree, read back
// once the command has ended.
CheckResult check_tree(const support::TempFolder& tree) {
    std::string log = tree.str() + "/check.log";
    // CMake passes -D definitions to a script only when they stand before -P. The single quotes
    // keep a path with spaces as one shell word.
    std::string cmd = std::string("'") + QUAVOX_CMAKE_COMMAND + "' -DQUAVOX_SOURCE_ROOT='" + tree.str() + "' -P '" +
                      QUAVOX_SOURCE_DIR + "/cmake/check_layers.cmake' >'" + log + "' 2>&1";
    int status = std::system(cmd.c_str());
    CheckResult r;
    // std::system gives a wait status, not an exit code: on Linux an exit with 1 comes back as
    // 256. WEXITSTATUS has a meaning only where WIFEXITED holds.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.output = support::host_file_text(log);
    return r;
}

// One row makes one tree with a single file in it. The name becomes part of the test's name, so it
// must be unique and hold only letters, digits and underscores.
struct IncludeCase {
    const char* name;
    const char* file;
    const char* include;  // the line as written
    bool allowed;
    const char* named;  // what the failure names
};

const IncludeCase k_cases[] = {
    {"ProgramIncludesTheTerminal", "listen/keys.cpp", "#include \"host/terminal/terminal.h\"", false, "host/terminal/terminal.h"},
    {"ProgramIncludesTheSoundUnit", "volume/slider.h", "#include \"soundunit/unit.h\"", false, "soundunit/unit.h"},
    {"ProgramIncludesTheEmulatedPc", "install/copy.cpp", "#include \"pc/dos/dos.h\"", false, "pc/dos/dos.h"},
    {"ProgramIncludesNcurses", "listen/screen.cpp", "#include <ncursesw/curses.h>", false, "ncursesw/curses.h"},
    {"ProgramIncludesSdl", "volume/tone.cpp", "  #  include <SDL2/SDL.h>", false, "SDL2/SDL.h"},
    {"MachineIncludesAProgram", "pc/dos.cpp", "#include \"listen/listen.h\"", false, "listen/listen.h"},
    {"ClientIncludesTheUnit", "driver/driver.cpp", "#include \"soundunit/layout.h\"", false, "soundunit/layout.h"},
    {"ToolLibraryOnlyInTools", "listen/load.cpp", "#include <sndfile.h>", false, "sndfile.h"},
    {"ProgramIncludesTheClientAndTheSeam", "listen/play.cpp", "#include \"driver/driver.h\"\n#include \"machine/dos.h\"",
     true, ""},
    {"HostJoinsEverything", "host/run.cpp", "#include \"listen/listen.h\"\n#include <ncursesw/curses.h>", true, ""},
    {"SoundUnitStandsOnThePc", "soundunit/unit.cpp", "#include \"pc/memory.h\"", true, ""},
    {"ToolsUseTheirLibraries", "tools/convert.cpp", "#include <sndfile.h>\n#include <CLI/CLI.hpp>", true, ""},
    {"LocalAndStandardHeaders", "listen/keys.cpp", "#include \"keys.h\"\n#include <vector>\n#include <sys/stat.h>", true,
     ""},
    {"TerminalIncludesTheProfile", "host/terminal/screen.cpp", "#include \"host/profile.h\"", false, "host/profile.h"},
    {"HostUsesItsTerminal", "host/run.cpp", "#include \"host/terminal/terminal.h\"", true, ""},
    {"ProgramIncludesTheMachinesPartsOfTheCLibrary", "install/copy.cpp", "#include \"clib/machine_parts.h\"", false,
     "clib/machine_parts.h"},
    {"CLibraryIncludesAMachine", "clib/streams.cpp", "#include \"pc/machine.h\"", false, "pc/machine.h"},
    {"BothMachinesGiveTheCLibraryItsParts", "realpc/stdio.cpp", "#include \"clib/machine_parts.h\"", true, ""},
    {"FolderOutsideTheGraph", "tests/listen/keys_test.cpp", "#include \"host/terminal.h\"", true, ""},
};

class LayerCheck : public ::testing::TestWithParam<IncludeCase> {};

TEST_P(LayerCheck, FailsOnlyAcrossTheGraph) {
    const IncludeCase& c = GetParam();
    support::TempFolder tree;
    tree.write_file(c.file, std::string("// a source file\n") + c.include + "\n");
    CheckResult r = check_tree(tree);
    if (c.allowed) {
        EXPECT_EQ(r.exit_code, 0) << r.output;
        return;
    }
    // A script that could not run would also give a nonzero code, so the message is looked for
    // too. The first row expects "listen/keys.cpp:2: includes host/terminal/terminal.h".
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.output.find(std::string(c.file) + ":2: includes " + c.named), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, LayerCheck, ::testing::ValuesIn(k_cases),
                         [](const ::testing::TestParamInfo<IncludeCase>& row) { return std::string(row.param.name); });

TEST(LayerCheck, NamesEveryFaultNotJustTheFirst) {
    support::TempFolder tree;
    tree.write_file("listen/a.cpp", "#include \"host/terminal.h\"\n");
    tree.write_file("volume/b.cpp", "#include <vector>\n#include \"soundunit/unit.h\"\n");
    tree.write_file("install/ok.cpp", "#include \"machine/dos.h\"\n");
    CheckResult r = check_tree(tree);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.output.find("listen/a.cpp:1: includes host/terminal.h"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("volume/b.cpp:2: includes soundunit/unit.h"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("install/ok.cpp"), std::string::npos) << r.output;
}

}  // namespace
