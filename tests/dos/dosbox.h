#pragma once
// Runs a DOS program in DOSBox, headless, and collects what it left: its
// standard output and its exit code. Drives are host folders; the harness's
// own files (the program, its input, its output) sit on a drive of their
// own, D:, so that C: and A: hold only what a test put there.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace dostest {

struct DosBoxRun {
    std::string program;        // the executable's host path
    std::string arguments;      // the command tail, as typed after the name
    std::string input;          // standard input's bytes (redirected from a file)
    // Keys for the resident typist (TYPIST.EXE), which answers the
    // program's console input as a person would, prompt by prompt; empty:
    // no typist. When they run out, console input comes from `input`.
    std::string keys;
    // Batch lines run before anything else, as written, as a PC's
    // AUTOEXEC.BAT would: "CALL C:\\AUTOEXEC.BAT".
    std::vector<std::string> start;
    // The keys drive a full-screen program instead (TYPIST /P): the
    // key-waiting test sees them, and the screens the script's marks keep
    // (programs/key_script.h) come back in `screens`. Standard output is
    // then not redirected: it goes to the screen, as DOS's console output
    // does on the emulated PC.
    bool keys_at_polls = false;
    // Standard input and output stay the console, the keyboard and the
    // screen, as a person's are (`input` is not used): for a program that
    // types into the BIOS keyboard buffer itself, so that DOS's own line
    // editing takes the keys.
    bool at_the_console = false;
    // Commands run first, from D: (where `files` are put), their output
    // collected in `before_output`: "QUAVOX.COM LPT2" before a client.
    std::vector<std::string> before;
    std::vector<std::string> files;  // host paths copied into D: under their own names
    // Batch lines run after the program, as written (from the program's
    // drive); output a test wants goes where the line sends it, as
    // ">> D:\AFTER.TXT".
    std::vector<std::string> after;
    std::vector<std::string> kept;   // names of files on D: to hand back
    std::string c_folder;       // mounted as C:; empty for none
    std::string a_folder;       // mounted as A: (a diskette); empty for none
    std::string a_image;        // a diskette image mounted as A: instead (imgmount); empty for none
    int c_free_megabytes = -1;  // what C: reports free; negative: DOSBox's default
    char start_drive = 'C';     // the current drive when the program starts
    int timeout_seconds = 30;
    // Where DOSBox's mixer output goes (raw 16-bit stereo at
    // k_capture_rate_hz); empty: no sound at all.
    std::string sound_file;
    std::string sbtype = "sb16";  // the emulated card: sb16, sbpro2 ...
};

constexpr int k_capture_rate_hz = 44100;
constexpr int k_capture_block_frames = 1024;

struct DosBoxResult {
    bool finished = false;  // DOSBox ended by itself before the time-out
    std::string output;     // standard output, byte for byte
    std::string before_output;  // what the commands run before it printed
    std::string after_output;   // D:\AFTER.TXT
    std::map<std::string, std::string> kept;  // the files asked for that were there
    std::string screens;    // what TYPIST /P kept, screen after screen
    std::string waits;      // and the timer ticks each wait for a sound's end took, a line each
    int exit_code = -1;     // from IF ERRORLEVEL; -1 when the program never ended
    std::string problem;    // why the run could not be made, for the test's message
};

DosBoxResult run_in_dosbox(const DosBoxRun& run);

// A host program run with extra environment variables, standard input from
// a file and standard output into one; its exit code, or -1 with problem
// set when it could not be run or did not end in time.
struct HostRun {
    std::vector<std::string> argv;
    std::vector<std::string> environment;  // NAME=VALUE, added to the test's own
    std::string input;
    int timeout_seconds = 30;
};
struct HostResult {
    int exit_code = -1;
    std::string output;
    std::string problem;
};
HostResult run_on_host(const HostRun& run);

// The host's stream-face text as DOS's text-mode standard output has it:
// every line ends in CR LF, where the host ends it with LF alone (a CR of
// the program's own stays on both, before DOS's CR LF).
std::string dos_text(const std::string& host_text);

// A driver trace with every sound's address as SSSS:OOOO: each machine
// hands the driver a sound at an address of its own.
std::string without_sound_addresses(const std::string& trace);

// A folder's tree: each file's path with '/' and its bytes, each folder's
// path with a '/' at its end and nothing.
using Files = std::map<std::string, std::string>;
Files read_tree(const std::filesystem::path& folder);

// Where the DOS build left the user's executables, and those of its tests.
std::filesystem::path dos_bin_dir();
std::filesystem::path dos_test_bin_dir();
// A DOS executable's host path by its name: the user's programs and
// drivers from the first, every other from the second.
std::string dos_program(const std::string& name);

// The fixture of every test that runs DOSBox: without the DOS build or
// DOSBox the test is skipped with one line saying what is missing (a plain
// cmake build does not make the DOS executables), or fails when
// QUAVOX_REQUIRE_DOS_TESTS is set, as `make test` sets it.
class NeedsDosBuild : public ::testing::Test {
protected:
    void SetUp() override;
};
template <class Param>
class NeedsDosBuildWithParam : public NeedsDosBuild, public ::testing::WithParamInterface<Param> {};

}  // namespace dostest
