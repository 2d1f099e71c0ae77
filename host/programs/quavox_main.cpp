// quavox: the front command, with the demo runs; each subcommand runs the
// program installed beside this one with its arguments as given, named as
// the user typed it ("quavox volume"), so that its lines say so.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "host/programs/install_layout.h"
#include "host/terminal/printable.h"

namespace {

constexpr int k_exit_usage = 2;
// The code shells use for a command not found; here also for a failed fork, exec or wait.
constexpr int k_exit_cannot_run = 127;

const char* const k_usage =
    "Usage: quavox COMMAND [ARGUMENTS]\n"
    "\n"
    "The Quavox Stereo programs on an emulated PC.\n"
    "\n"
    "Commands:\n"
    "  listen [DIRECTORY]  browse and play sound files (quavox-listen)\n"
    "  volume [0-15]       set the master volume, or show its slider (quavox-volume)\n"
    "  install             the installer, on the profile's drives (quavox-install)\n"
    "  convert ARGS...     sound files from and to WAV, FLAC, Ogg ... (qvconvert)\n"
    "  demo                listen on the demo sounds\n"
    "  try-install         the installer from the demo diskettes onto an empty C:\n"
    "                      in a new temporary folder, kept for a look afterwards\n"
    "  dos-demo            the DOS programs in a DOSBox window: C: holds the demo\n"
    "                      distribution installed, the driver is loaded, listen runs\n"
    "\n"
    "Options:\n"
    "  --help              this text\n"
    "  --version           the version\n"
    "\n"
    "The machine (drives, processor, printer ports, driver, audio) comes from the\n"
    "QUAVOX_* variables of the environment: see quavox(1).\n";

// Turns this process into the program at path, with args[0] as the name it sees for itself. The
// pointers in argv borrow the strings of args, which outlive the call, and the list must end in a
// null pointer. execv comes back only on failure, so the lines after it need no test.
[[noreturn]] void exec_or_die(const std::string& path, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    std::fprintf(stderr, "quavox: cannot run %s: %s\n", path.c_str(), std::strerror(errno));
    std::exit(k_exit_cannot_run);
}

// The program for COMMAND beside this one, or an empty string after saying
// what is missing.
std::string find_program(const host::InstallLayout& layout, const char* program) {
    std::string path = host::program_path(layout, program);
    if (path.empty()) std::fprintf(stderr, "quavox: %s is not installed beside %s\n", program, layout.bin_dir.c_str());
    return path;
}

// Builds an argument list from a new first word and argv from index first on. For "quavox listen
// /tmp" with first = 2 it gives "quavox listen", "/tmp".
std::vector<std::string> with_rest(const std::string& name, int argc, char** argv, int first) {
    std::vector<std::string> args{name};
    for (int i = first; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

int run_demo(const host::InstallLayout& layout, int argc) {
    // argv[0] is quavox and argv[1] the command, so anything above 2 is an extra argument.
    if (argc > 2) {
        std::fprintf(stderr, "quavox: demo takes no arguments\n");
        return k_exit_usage;
    }
    std::string sounds = host::data_path(layout, "sounds");
    if (sounds.empty()) {
        std::fprintf(stderr, "quavox: the demo sounds are not installed (looked in %s)\n", layout.data_dir.c_str());
        return 1;
    }
    std::string listen = find_program(layout, "listen");
    if (listen.empty()) return k_exit_cannot_run;
    // No return follows, because exec_or_die either becomes listen or exits.
    exec_or_die(listen, {"quavox demo", sounds});
}

// Waits for the child and turns its end into one exit code, as shells do: its own code after a
// normal exit, or 128 plus the signal number. A child ended by SIGKILL (9) gives 137.
int wait_child(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        // A signal handled here can interrupt the wait while the child still runs, so EINTR means
        // wait again.
        if (errno != EINTR) return k_exit_cannot_run;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

// Unlike the other commands this one forks, since it has to stay alive to tell the user afterwards
// where the installed files are. The checks for diskettes and installer come before the work
// folder is made, so a failed check leaves no empty folder behind.
int run_try_install(const host::InstallLayout& layout, int argc) {
    if (argc > 2) {
        std::fprintf(stderr, "quavox: try-install takes no arguments\n");
        return k_exit_usage;
    }
    std::string distribution = host::data_path(layout, "distribution");
    if (distribution.empty()) {
        std::fprintf(stderr, "quavox: the demo diskettes are not installed (looked in %s)\n", layout.data_dir.c_str());
        return 1;
    }
    std::string install = find_program(layout, "install");
    if (install.empty()) return k_exit_cannot_run;

    std::string work = host::make_work_folder("try-install");
    if (work.empty()) {
        std::fprintf(stderr, "quavox: cannot make a temporary folder: %s\n", std::strerror(errno));
        return 1;
    }
    std::string drive_c = work + "/C";
    std::printf("Drive A: holds the first demo diskette; Ctrl-F4 puts the next one in.\n"
                "Drive C: is the empty folder %s\n\n",
                drive_c.c_str());
    // Text still in the buffer at the fork would be in both processes: the child would print it a
    // second time if its exec failed, and the parent's copy could appear after the installer's
    // output.
    std::fflush(stdout);

    pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "quavox: cannot start the installer: %s\n", std::strerror(errno));
        return k_exit_cannot_run;
    }
    if (child == 0) {
        // Done in the child, so the QUAVOX_* variables change for the installer and not for the
        // parent.
        host::set_try_install_profile(distribution, drive_c);
        exec_or_die(install, {"quavox try-install"});
    }
    int status = wait_child(child);
    std::printf("\ninstall ended with exit code %d. What it wrote to drive C: is in\n  %s\n"
                "To run listen on that disk as the PC would after a reboot:\n"
                "  QUAVOX_DRIVE_C=%s %s/quavox listen 'C:\\QUAVOX\\SOUNDS'\n",
                status, drive_c.c_str(), drive_c.c_str(), layout.bin_dir.c_str());
    return status;
}

// A variable that is set but empty counts as no display.
bool has_display() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// PROGRAM found along PATH, or an empty string.
std::string on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    size_t at = 0;
    // The <= lets a final empty entry have its turn. An empty entry stands for the current folder:
    // "/usr/bin:" has length 9, so the first pass ends at 8, the second starts at 9 and tries "./"
    // plus the program, and then at is 10 and the loop stops. An unset PATH gets that one pass
    // too.
    while (at <= folders.size()) {
        size_t end = folders.find(':', at);
        if (end == std::string::npos) end = folders.size();
        std::string candidate = (end > at ? folders.substr(at, end - at) : ".") + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return "";
}

bool write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // The flush pushes buffered text out before the result is taken, so a failed open, write or
    // flush all give false.
    return bool(out.flush());
}

// The load line that the installer writes for AUTOEXEC.BAT with the
// recommended options of a 386; DOSBox runs no CONFIG.SYS.
const char* const k_demo_load_line = "C:\\QUAVOX\\QUAVOX.COM LPT1 IRQ7 VOICES4   PITCH";

// Lays out a folder as an already installed drive C:, writes a DOSBox configuration beside it and
// becomes DOSBox. Display, diskettes and DOSBox itself are checked before anything is written. The
// work folder stays afterwards, as this process is gone by then.
int run_dos_demo(const host::InstallLayout& layout, int argc) {
    if (argc > 2) {
        std::fprintf(stderr, "quavox: dos-demo takes no arguments\n");
        return k_exit_usage;
    }
    if (!has_display()) {
        std::fprintf(stderr, "quavox: dos-demo opens a DOSBox window, and there is no display (DISPLAY is not set)\n");
        return 1;
    }
    std::string distribution = host::data_path(layout, "distribution");
    // The empty test has to come first, or the paths would be looked up from the root folder.
    // These two files are the ones the configuration below depends on: the driver and the program
    // it starts.
    if (distribution.empty() || access((distribution + "/DISK1/LISTEN.EXE").c_str(), R_OK) != 0 ||
        access((distribution + "/DISK1/QUAVOX.COM").c_str(), R_OK) != 0) {
        std::fprintf(stderr, "quavox: the demo diskettes with the DOS programs are not installed (looked in %s)\n",
                     distribution.empty() ? layout.data_dir.c_str() : distribution.c_str());
        return 1;
    }
    std::string dosbox = on_path("dosbox");
    if (dosbox.empty()) {
        std::fprintf(stderr, "quavox: dos-demo needs DOSBox, which is not installed (apt install dosbox)\n");
        return k_exit_cannot_run;
    }
    std::string work = host::make_work_folder("dos-demo");
    if (work.empty()) {
        std::fprintf(stderr, "quavox: cannot make a temporary folder: %s\n", std::strerror(errno));
        return 1;
    }
    std::string drive_c = work + "/C";
    std::string error;
    // The work folder has only an empty C, so the copy makes QUAVOX itself. If the copy works and
    // AUTOEXEC.BAT fails, error stays empty and the message ends after the folder name.
    if (!host::copy_installed_system(distribution, drive_c + "/QUAVOX", error) ||
        !write_text(drive_c + "/AUTOEXEC.BAT", std::string(k_demo_load_line) + "\r\n")) {
        std::fprintf(stderr, "quavox: cannot lay out drive C: in %s%s%s\n", drive_c.c_str(), error.empty() ? "" : ": ",
                     error.c_str());
        return 1;
    }
    std::string conf = work + "/dosbox.conf";
    // The order counts: the drive is mounted before it is made current, and the driver is loaded
    // before LISTEN starts. Without "call", DOS would not come back from the batch file to the
    // lines after it.
    std::string settings =
        "[autoexec]\n"
        "mount c \"" + drive_c + "\"\n"
        "c:\n"
        "call \\AUTOEXEC.BAT\n"
        "cd \\QUAVOX\n"
        "LISTEN C:\\QUAVOX\\SOUNDS\n";
    if (!write_text(conf, settings)) {
        std::fprintf(stderr, "quavox: cannot write %s\n", conf.c_str());
        return 1;
    }
    std::printf("DOSBox opens with drive C: in %s: the demo distribution installed\n"
                "in C:\\QUAVOX, the driver loaded by C:\\AUTOEXEC.BAT, and LISTEN on its sounds.\n",
                drive_c.c_str());
    // execv throws away unwritten stdio buffers, so this text would be lost when output goes to a
    // pipe or file.
    std::fflush(stdout);
    exec_or_die(dosbox, {"dosbox", "-conf", conf});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(k_usage, stderr);
        return k_exit_usage;
    }
    std::string command = argv[1];
    // Help and version are answered before the layout is looked up, so they work even where the
    // binary's folder cannot be found.
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(k_usage, stdout);
        return 0;
    }
    if (command == "--version" || command == "-V") {
        std::printf("quavox %s\n", QUAVOX_VERSION);
        return 0;
    }

    host::InstallLayout layout = host::find_install_layout();
    if (layout.bin_dir.empty()) {
        std::fprintf(stderr, "quavox: cannot tell where quavox is installed\n");
        return k_exit_cannot_run;
    }
    if (command == "demo") return run_demo(layout, argc);
    if (command == "try-install") return run_try_install(layout, argc);
    if (command == "dos-demo") return run_dos_demo(layout, argc);

    const char* program = nullptr;
    // For these three the typed command is also the program's base name; program_path adds the
    // "quavox-" prefix when installed. Whatever matches neither line leaves program null and is
    // reported as unknown.
    if (command == "listen" || command == "volume" || command == "install") program = argv[1];
    if (command == "convert") program = "qvconvert";
    if (!program) {
        std::fprintf(stderr, "quavox: unknown command '%s'; 'quavox --help' lists them\n",
                     host::printable(host::quoted_value(command)).c_str());
        return k_exit_usage;
    }
    std::string path = find_program(layout, program);
    if (path.empty()) return k_exit_cannot_run;
    // qvconvert keeps its own name, which its help and errors give.
    std::string name = command == "convert" ? path : "quavox " + command;
    // Index 2 skips quavox and the command; the remaining arguments go on unchecked, for the
    // program to judge.
    exec_or_die(path, with_rest(name, argc, argv, 2));
}
