#include "host/run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "host/audio_sdl.h"
#include "host/command_line.h"
#include "host/diskettes.h"
#include "host/machine_setup.h"
#include "host/profile.h"
#include "host/terminal/terminal.h"
#include "host/terminal/printable.h"
#include "soundunit/sound_unit.h"
#include "soundunit/state_file.h"

namespace host {

namespace {

std::string working_directory() {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::current_path(ec);
    return ec ? std::string("/") : p.string();
}

// Words for the user that come while the program runs: on standard error
// at once unless the full screen is up, which a line would tear; then on
// its notice row at once, and on standard error once the terminal is put
// back, where they stay to be read.
class Notices {
public:
    Notices(Terminal& terminal, std::string command) : terminal_(terminal), command_(std::move(command)) {}
    void tell(const std::string& text) {
        std::string line = command_ + ": " + text + "\n";
        if (!terminal_.full_screen()) {
            std::fputs(line.c_str(), stderr);
            return;
        }
        terminal_.notice(text);
        held_ += line;
    }
    void flush() {
        std::fputs(held_.c_str(), stderr);
        held_.clear();
    }

private:
    Terminal& terminal_;
    std::string command_;
    std::string held_;
};

// A missing sound card must never stop a program: it carries on without
// sound, and says so once. The device is opened only when a program first
// plays something, so one that plays nothing never hears of it.
std::unique_ptr<soundunit::AudioOutput> start_audio(const char* program, const Profile& profile,
                                                     soundunit::SoundUnit& unit, Notices& notices, bool& failed) {
    failed = false;
    if (profile.audio == AudioMode::wav) {
        auto wav = soundunit::make_wav_output(profile.wav_path);
        if (wav && wav->start(unit)) return wav;
        std::fprintf(stderr, "%s: QUAVOX_AUDIO=wav:%s: cannot write that file\n", program,
                     printable(quoted_value(profile.wav_path)).c_str());
        failed = true;
        return nullptr;
    }
    if (profile.audio == AudioMode::automatic) {
        auto device = make_device_output([&notices](const std::string& why) {
            // What matters first, as the notice row cuts it at 80 columns.
            notices.tell("no audio device; carrying on without sound (" + printable(why) + ")");
        });
        device->start(unit);
        return device;
    }
    auto none = soundunit::make_null_output(soundunit::NullStart::at_first_sound);
    none->start(unit);
    return none;
}

// A program started with standard input, output or error closed would
// otherwise get its own files (a pipe, a sound file) as that number, and
// read keys from them or write text into them. /dev/null in its place: the
// input then ends at once, which is Ctrl-C, and output goes nowhere.
void open_missing_standard_files() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

// One line for a bad QUAVOX_TRACE, whenever it shows.
void bad_trace(const char* program, const soundunit::UnitOptions& options, const std::string& why) {
    std::fprintf(stderr, "%s: QUAVOX_TRACE=%s: %s\n", program, printable(quoted_value(options.trace_file)).c_str(),
                 printable(why).c_str());
}

// A state folder named in the profile must be there to use from the start:
// finding out at the first save would be too late to say so.
bool state_folder_ready(const Profile& profile, std::string& error) {
    if (!profile.state_dir_given) return true;
    const std::string& dir = profile.unit.state_dir;
    errno = 0;
    if (soundunit::make_state_folder(dir)) return true;
    std::error_code ec;
    std::string why = std::filesystem::exists(dir, ec) ? "not a folder"
                                                       : std::string("cannot be made: ") + std::strerror(errno);
    error = "QUAVOX_STATE=" + printable(quoted_value(dir)) + ": " + why;
    return false;
}

}  // namespace

int run(const char* program, machine::ProgramMain entry, int argc, char** argv) {
    open_missing_standard_files();  // before anything here opens a file
    std::string command = command_name(argc > 0 ? argv[0] : nullptr, program);
    const char* program_name = command.c_str();
    if (int code = 0; linux_option(program, command, argc, argv, code)) return code;
    std::string cwd = working_directory();
    Profile profile;
    std::string error;
    if (!read_profile(process_environment(), cwd, profile, error) || !state_folder_ready(profile, error)) {
        std::fprintf(stderr, "%s: %s\n", program_name, error.c_str());
        return k_exit_bad_profile;
    }

    pc::MachineConfig config = machine_config(profile);
    Terminal terminal(program_name, config.start_video_mode);
    pc::SystemTime time;
    machine::Machine machine(terminal, time, config);
    terminal.attach(machine.screen());
    Mounts mounts = mount_drives(machine, profile, cwd);
    DisketteDrives diskettes(machine.dos(), profile);
    if (diskettes.any()) {
        terminal.set_diskette_change([&diskettes] { return diskettes.change(); });
        terminal.set_prompt_hint([&diskettes](const std::string& output) { return diskettes.prompt_hint(output); });
    }
    Notices notices(terminal, command);

    std::optional<soundunit::SoundUnit> unit;
    std::unique_ptr<soundunit::AudioOutput> audio;
    soundunit::UnitOptions options;
    if (driver_to_load(machine.dos(), profile, options)) {
        // Only a run that plays through the host's device keeps others from
        // it; one that plays into a file or nowhere takes nobody's output.
        options.holds_host_output = profile.audio == AudioMode::automatic;
        unit.emplace(machine, options);
        if (std::string why = unit->last_error(); !why.empty()) {
            // Only the trace file can have failed yet: a bad QUAVOX_TRACE.
            bad_trace(program_name, options, why);
            return k_exit_bad_profile;
        }
        unit->set_status_listener([&terminal] { terminal.wake(); });
        unit->set_hand_off_listener([&terminal] { terminal.show_screen(); });
        bool failed = false;
        audio = start_audio(program_name, profile, *unit, notices, failed);
        if (failed) return k_exit_bad_profile;
    }

    int code = 0;
    try {
        code = pc::run_program(machine, entry, program_arguments(argc, argv, mounts));
    } catch (const std::exception& e) {
        terminal.restore();
        std::fprintf(stderr, "%s: internal error: %s\n", program_name, e.what());
        code = 1;
    }
    if (unit) unit->set_hand_off_listener(nullptr);
    if (audio) audio->stop();
    if (unit) unit->set_status_listener(nullptr);
    terminal.restore();
    notices.flush();
    if (audio) {
        if (std::string why = audio->error(); !why.empty())
            std::fprintf(stderr, "%s: %s\n", program_name, printable(why).c_str());
    }
    if (unit && unit->trace_failed()) {
        // The program ended at the call that could not be traced.
        bad_trace(program_name, options, unit->last_error());
        return k_exit_bad_profile;
    }
    if (unit) {
        // The unit played on without its files; the user hears of it once, at the end.
        unit->flush_state();
        if (std::string why = unit->last_error(); !why.empty())
            std::fprintf(stderr, "%s: %s\n", program_name, printable(why).c_str());
    }
    return code;
}

}  // namespace host
