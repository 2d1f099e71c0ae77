/*
 * Runs a DOS program in a DOSBox without a display, or a program on the host, and gives back its
 * exit code and what it wrote. For a DOS run a temporary folder becomes drive D:, holding the
 * program, its input and a generated batch file; the settings file mounts the drives and calls
 * that batch file, and the results are read from the folder once DOSBox has ended. DONE.TXT,
 * written last, tells a run that reached its end from one that broke off. Both kinds of run share
 * one routine that starts a process and enforces the time-out, and the text helpers at the end
 * make outputs comparable.
 */
#include "dosbox.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

extern char** environ;

namespace dostest {
namespace {

namespace fs = std::filesystem;

// A file that is missing or cannot be opened reads as an empty string, which lets run_in_dosbox
// collect files that many runs do not write.
std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_bytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The batch file that runs the program. The exit code goes to a file through
// a falling chain of IF ERRORLEVEL ... GOTO: DOSBox opens a redirection even
// on an IF that is false, so no IF line may redirect.
std::string run_batch(const DosBoxRun& run) {
    std::string b = "@echo off\r\n";
    // The `start` lines go in as they stand, so they may mount drives or call other batch files.
    // The `before` lines are programs on D:, and >> gathers the output of them all in one file.
    for (const std::string& line : run.start) b += line + "\r\n";
    for (const std::string& line : run.before) b += "D:\\" + line + " >> D:\\BEFORE.TXT\r\n";
    // With keys_at_polls TYPIST also gets SCREENS.BIN and WAITS.TXT to fill. The program's output
    // is then not redirected below, so OUTPUT.TXT is not made and result.output is empty.
    if (!run.keys.empty() && run.keys_at_polls) b += "D:\\TYPIST.EXE /P D:\\KEYS.TXT D:\\SCREENS.BIN D:\\WAITS.TXT\r\n";
    else if (!run.keys.empty()) b += "D:\\TYPIST.EXE D:\\KEYS.TXT\r\n";
    // Comes after the `start` lines, which may be what mounts this drive. As D: need not be
    // current from here on, the harness's own paths below all name it.
    b += std::string(1, run.start_drive) + ":\r\n";
    b += "D:\\PROGRAM.EXE";
    if (!run.arguments.empty()) b += " " + run.arguments;
    // A full-screen program's console output (02h) is part of its screen:
    // standard output stays there.
    if (run.at_the_console) b += "\r\n";
    else b += run.keys_at_polls ? " < D:\\INPUT.TXT\r\n" : " < D:\\INPUT.TXT > D:\\OUTPUT.TXT\r\n";
    // IF ERRORLEVEL n holds for every exit code of n or more, so the tests must fall from 255. For
    // exit code 3 those from 255 to 4 fail, 3 jumps to :e3, and "3 " goes to EXIT.TXT.
    for (int code = 255; code >= 0; --code) b += "if errorlevel " + std::to_string(code) + " goto e" + std::to_string(code) + "\r\n";
    for (int code = 255; code >= 0; --code) {
        b += ":e" + std::to_string(code) + "\r\necho " + std::to_string(code) + " > D:\\EXIT.TXT\r\ngoto done\r\n";
    }
    b += ":done\r\n";
    for (const std::string& line : run.after) b += line + "\r\n";
    b += "echo done> D:\\DONE.TXT\r\n";
    return b;
}

std::string config(const DosBoxRun& run, const fs::path& io) {
    std::string c =
        "[sdl]\noutput=surface\n"
        "[dosbox]\nmemsize=16\n"
        "[cpu]\ncore=normal\ncycles=max\n"
        "[speaker]\npcspeaker=false\n"
        "[sblaster]\nsbtype=" + run.sbtype + "\n";
    if (run.sound_file.empty()) {
        c += "[mixer]\nnosound=true\n";
    } else {
        c += "[mixer]\nnosound=false\nrate=" + std::to_string(k_capture_rate_hz) +
             "\nblocksize=" + std::to_string(k_capture_block_frames) + "\n";
    }
    // This section must stay the last: DOSBox runs the lines under it as commands, so a setting
    // added after it would be taken for one.
    c += "[autoexec]\n";
    if (!run.c_folder.empty()) {
        c += "mount c \"" + run.c_folder + "\"";
        if (run.c_free_megabytes >= 0) c += " -freesize " + std::to_string(run.c_free_megabytes);
        c += "\n";
    }
    if (!run.a_folder.empty()) c += "mount a \"" + run.a_folder + "\" -t floppy\n";
    if (!run.a_image.empty()) c += "imgmount a \"" + run.a_image + "\" -t floppy\n";
    c += "mount d \"" + io.string() + "\"\n";
    c += "d:\ncall D:\\RUN.BAT\nexit\n";
    return c;
}

// A process with its own environment, stdin and stdout from and to files,
// killed after the time-out. Gives its exit status, or -1.
int run_process(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                const fs::path& input, const fs::path& output, int timeout_seconds, std::string& problem) {
    // posix_spawnp wants arrays of writable char pointers closed by a null. The pointers lead into
    // these copies, which must neither change nor go away before the call.
    std::vector<std::string> env_strings = environment;
    std::vector<char*> envp;
    for (std::string& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> arg_strings = args;
    std::vector<char*> argv;
    for (std::string& s : arg_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string in = input.string();
    std::string out = output.string();
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        problem = "cannot start " + args[0];
        return -1;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    for (;;) {
        int status = 0;
        // WNOHANG gives 0 while the child still runs. A child ended by a signal gives -1 with
        // `problem` left empty, so callers cannot count on a text with every -1.
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Waits without WNOHANG, so that the killed child is reaped and leaves no zombie
            // behind.
            waitpid(pid, &status, 0);
            problem = args[0] + " did not end within " + std::to_string(timeout_seconds) + " s";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The test's environment without the variables a run sets itself.
std::vector<std::string> environment_without(const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        bool dropped = false;
        // Matches at the start of "NAME=value" only. "HOME=" drops that one variable, while
        // "QUAVOX_" without the equals sign drops the whole family.
        for (const std::string& p : prefixes) dropped = dropped || v.rfind(p, 0) == 0;
        if (!dropped) out.push_back(v);
    }
    return out;
}

// DOSBox with no display; its sound nowhere, or into a file by SDL's disk
// writer, paced at the mixer's block (else SDL's writer waits 150 ms a
// block and DOSBox squeezes the sound). A home of its own, where it
// writes its settings file.
bool run_dosbox(const fs::path& conf, const fs::path& home, const std::string& sound_file, int timeout_seconds,
                std::string& problem) {
    std::vector<std::string> env = environment_without(
        {"HOME=", "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=", "SDL_DISKAUDIOFILE=", "SDL_DISKAUDIODELAY="});
    env.push_back("HOME=" + home.string());
    env.push_back("SDL_VIDEODRIVER=dummy");
    if (sound_file.empty()) {
        env.push_back("SDL_AUDIODRIVER=dummy");
    } else {
        env.push_back("SDL_AUDIODRIVER=disk");
        env.push_back("SDL_DISKAUDIOFILE=" + sound_file);
        env.push_back("SDL_DISKAUDIODELAY=" + std::to_string(k_capture_block_frames * 1000 / k_capture_rate_hz));
    }
    int status = run_process({"dosbox", "-conf", conf.string(), "-exit"}, env, "/dev/null", home / "dosbox.log",
                             timeout_seconds, problem);
    if (status < 0 && problem.rfind("cannot start", 0) == 0) problem += " (scripts/install-deps.sh installs it)";
    // Only -1 counts as a failure. A nonzero status from DOSBox itself still passes, as the DOS
    // program's own code comes from EXIT.TXT.
    return status >= 0;
}

}  // namespace

fs::path dos_bin_dir() { return QUAVOX_DOS_BIN_DIR; }
fs::path dos_test_bin_dir() { return QUAVOX_DOS_TEST_BIN_DIR; }

std::string dos_program(const std::string& name) {
    for (const char* user : {"INSTALL.EXE", "LISTEN.EXE", "VOLUME.EXE", "QUAVOX.COM", "QUAVOX.SYS"})
        if (name == user) return (dos_bin_dir() / name).string();
    return (dos_test_bin_dir() / name).string();
}

DosBoxResult run_in_dosbox(const DosBoxRun& run) {
    DosBoxResult result;
    if (!fs::exists(run.program)) {
        result.problem = run.program + " is missing: the build makes it where the DOS build's tools are there";
        return result;
    }
    support::TempFolder temp;
    fs::path io = temp.at("d");
    fs::path home = temp.at("home");
    fs::create_directories(io);
    fs::create_directories(home);
    fs::copy_file(run.program, io / "PROGRAM.EXE");
    write_bytes(io / "INPUT.TXT", run.input);
    // copy_file throws when the target exists, so no two files of a run may share a name, nor take
    // one used here, such as PROGRAM.EXE.
    for (const std::string& file : run.files) fs::copy_file(file, io / fs::path(file).filename());
    if (!run.keys.empty()) {
        fs::copy_file(dos_test_bin_dir() / "TYPIST.EXE", io / "TYPIST.EXE");
        write_bytes(io / "KEYS.TXT", run.keys);
    }
    write_bytes(io / "RUN.BAT", run_batch(run));
    write_bytes(temp.at("dosbox.conf"), config(run, io));
    result.finished = run_dosbox(temp.at("dosbox.conf"), home, run.sound_file, run.timeout_seconds, result.problem);
    result.output = read_bytes(io / "OUTPUT.TXT");
    result.before_output = read_bytes(io / "BEFORE.TXT");
    result.after_output = read_bytes(io / "AFTER.TXT");
    for (const std::string& name : run.kept)
        if (fs::exists(io / name)) result.kept[name] = read_bytes(io / name);
    result.screens = read_bytes(io / "SCREENS.BIN");
    result.waits = read_bytes(io / "WAITS.TXT");
    // DOSBox can end by itself without the batch file reaching its last line; `finished` is then
    // taken back. A time-out has already set `problem`, which is kept.
    if (fs::exists(io / "DONE.TXT")) {
        std::string code = read_bytes(io / "EXIT.TXT");
        result.exit_code = code.empty() ? -1 : std::stoi(code);
    } else if (result.problem.empty()) {
        result.problem = "the program did not end (see " + (home / "dosbox.log").string() + ")";
        result.finished = false;
    }
    return result;
}

HostResult run_on_host(const HostRun& run) {
    HostResult result;
    support::TempFolder temp;
    write_bytes(temp.at("input"), run.input);
    // Drops the settings of whoever runs the tests, so that the program sees only the QUAVOX_
    // variables the run names.
    std::vector<std::string> env = environment_without({"QUAVOX_"});
    env.insert(env.end(), run.environment.begin(), run.environment.end());
    result.exit_code = run_process(run.argv, env, temp.at("input"), temp.at("output"), run.timeout_seconds, result.problem);
    result.output = read_bytes(temp.at("output"));
    return result;
}

Files read_tree(const fs::path& folder) {
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string relative = fs::relative(entry.path(), folder).generic_string();
        if (entry.is_directory()) {
            // The closing slash keeps an empty folder apart from an empty file of the same name
            // when two trees are compared.
            files[relative + "/"] = "";
            continue;
        }
        files[relative] = read_bytes(entry.path());
    }
    return files;
}

// Expects bare \n line ends: text that already has \r\n would come out with \r\r\n.
std::string dos_text(const std::string& host_text) {
    std::string out;
    for (size_t i = 0; i < host_text.size(); ++i) {
        if (host_text[i] == '\n') out += '\r';
        out += host_text[i];
    }
    return out;
}

// Makes traces comparable when sounds were loaded at different places: "set_sound 1A2B:0010"
// becomes "set_sound SSSS:OOOO". Only upper-case hex digits match.
std::string without_sound_addresses(const std::string& trace) {
    return std::regex_replace(trace, std::regex("set_sound [0-9A-F]{4}:[0-9A-F]{4}"), "set_sound SSSS:OOOO");
}

}  // namespace dostest
