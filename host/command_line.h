#pragma once
#include <string>

// The Linux side of a program's command line: the name it was run by, and
// the options every Linux program answers before the DOS program sees its
// arguments (which follow DOS rules: `volume --help` would set the level 0).
namespace host {

// The command as the user typed it, for the start of every line of ours:
// the last part of argv[0] (quavox-volume, volume, or "quavox volume" as the
// front command passes it), else `program`.
std::string command_name(const char* argv0, const std::string& program);

// True when the first argument is --help, -h or --version: the answer is
// printed on standard output and `exit_code` set (0, or 1 when
// standard output would not take it). `program` is listen,
// volume or install.
bool linux_option(const std::string& program, const std::string& command, int argc, char** argv, int& exit_code);

}  // namespace host
