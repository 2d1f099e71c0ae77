/*
 * Answers --help, -h and --version ahead of the DOS program, and works out the name a command was
 * run by. The usage text is looked up by the program's own name, while the printed lines use the
 * command name the caller passes in. An answer counts as a success only once standard output has
 * taken it.
 */
#include "host/command_line.h"

#include <cstdio>
#include <cstring>

namespace host {

namespace {

struct Usage {
    const char* program;
    const char* arguments;  // after the command's name
    const char* text;
};

// An arguments string that is not empty starts with its own space, because the usage line joins it
// straight to the command's name.
const Usage k_usages[] = {
    {"listen", " [DIRECTORY]",
     "Lists the sound files (*.QV?) of DIRECTORY on the full screen and plays them\n"
     "through the emulated Quavox Stereo. DIRECTORY is a DOS path (C:\\SOUNDS) or a\n"
     "host path; without it the current directory is listed. The keys are shown on\n"
     "its screen.\n"},
    {"volume", " [LEVEL]",
     "Sets the master volume of the emulated Quavox Stereo to LEVEL (0 to 15), or\n"
     "without one shows a slider (Up, Down, Home, End; Enter plays the test tone;\n"
     "Esc leaves).\n"},
    {"install", "",
     "The installer of the Quavox Stereo software, started from the diskette in\n"
     "drive A: or B:. It takes no arguments; a drive given several folders holds\n"
     "them as diskettes, and Ctrl-F4 puts the next one in.\n"},
};

// Gives null for a program that is not in the table; the help then prints the command alone and
// the general options.
const Usage* usage_of(const std::string& program) {
    for (const Usage& u : k_usages)
        if (program == u.program) return &u;
    return nullptr;
}

}  // namespace

// A null or empty argv[0], or one that ends in a slash, falls back to `program`. "/usr/bin/volume"
// gives "volume".
std::string command_name(const char* argv0, const std::string& program) {
    if (!argv0 || !*argv0) return program;
    const char* slash = std::strrchr(argv0, '/');
    const char* name = slash ? slash + 1 : argv0;
    return *name ? name : program;
}

// Looks at argv[1] alone and leaves exit_code untouched when it returns false.
bool linux_option(const std::string& program, const std::string& command, int argc, char** argv, int& exit_code) {
    if (argc < 2) return false;
    std::string first = argv[1];
    if (first == "--version") {
        std::printf("%s %s\n", command.c_str(), QUAVOX_VERSION);
    } else if (first == "--help" || first == "-h") {
        const Usage* u = usage_of(program);
        std::printf("Usage: %s%s\n\n%s\n", command.c_str(), u ? u->arguments : "", u ? u->text : "");
        std::printf("Options, as the first argument only (the program itself takes DOS arguments):\n"
                    "  -h, --help  this text\n"
                    "  --version   the version\n\n"
                    "The machine (drives, processor, printer ports, driver, audio) comes from the\n"
                    "QUAVOX_* variables of the environment: see quavox(1).\n");
    } else {
        return false;
    }
    // Help that could not be written is no success (qvconvert --help > /dev/full).
    exit_code = std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    return true;
}

}  // namespace host
