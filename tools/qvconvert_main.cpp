// qvconvert: audio files of the host to sound files of this system and back.
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "tools/convert.h"
#include "tools/file_io.h"

namespace {

// Ctrl-C while the output is written must not leave the temporary file.
void remove_temporary_and_exit(int signal_number) {
    // Only async-signal-safe calls are allowed here, so the file goes by unlink and the process
    // ends by _exit, which runs no destructors and flushes no stdio buffers. The status follows
    // the shell's convention: SIGINT, signal 2, gives 130.
    const char* temp = tools::temporary_file_in_progress();
    if (temp[0] != '\0') ::unlink(temp);
    ::_exit(128 + signal_number);
}

void install_signal_handlers() {
    struct sigaction action {};
    action.sa_handler = remove_temporary_and_exit;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

int exit_code(tools::ExitCode code) { return static_cast<int>(code); }

int show_info(const std::string& path) {
    std::string text, error;
    if (!tools::describe_file(path, text, error)) {
        std::fprintf(stderr, "qvconvert: %s\n", error.c_str());
        return exit_code(tools::ExitCode::unreadable_input);
    }
    std::printf("%s\n%s", path.c_str(), text.c_str());
    return 0;
}

int convert(const std::string& input, const std::string& output, const tools::ConvertOptions& options) {
    // Warnings are printed as they arrive and go to stderr, which leaves stdout with nothing but
    // the summary line of a successful conversion.
    tools::ConvertResult r = tools::convert_file(input, output, options, [](const std::string& w) {
        std::fprintf(stderr, "qvconvert: warning: %s\n", w.c_str());
    });
    if (r.code != tools::ExitCode::ok) {
        std::fprintf(stderr, "qvconvert: %s\n", r.error.c_str());
        return exit_code(r.code);
    }
    // The duration is taken at the output's rate, so 22050 frames at 44100 Hz print as 0.500 s.
    std::printf("%s: %d Hz, %s, %d-bit, %zu frames (%.3f s), %zu bytes\n", r.output.c_str(), r.target.rate_hz,
                r.target.channels == 2 ? "stereo" : "mono", r.target.bits, r.frames,
                double(r.frames) / r.target.rate_hz, r.size_bytes);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Converts an audio file (WAV, FLAC, Ogg, ...) into a sound file of the Quavox Stereo (.QV1), or a\n"
        "sound file back into WAV. OUTPUT's extension chooses: .qv and at most one more character makes a\n"
        "sound file (an OUTPUT without extension gets .QV1), .wav makes a WAV. Rates from 1000 to 44100 Hz\n"
        "are kept from the source; others are resampled to the nearest of the two.",
        "qvconvert"};
    app.footer(
        "Also: qvconvert --info FILE\n\n"
        "Exit codes: 0 done, 1 INPUT cannot be read, 2 bad options, 3 OUTPUT cannot be written,\n"
        "4 the conversion itself failed. OUTPUT is written whole or not at all.");
    app.set_version_flag("--version", std::string("qvconvert ") + QUAVOX_VERSION);

    std::string input, output, info;
    // Zero stands for "not given": the checks on --rate and --bits refuse it as a typed value, so
    // the two cases cannot be confused.
    int rate = 0, bits = 0;
    bool mono = false, stereo = false;
    auto* info_opt = app.add_option("--info", info, "print the header fields of FILE and what listen makes of them")
                         ->option_text("FILE");
    auto* rate_opt = app.add_option("--rate", rate, "sample rate of the output, resampled when it differs")
                         ->check(CLI::Range(tools::k_min_rate_hz, tools::k_max_rate_hz))
                         ->option_text("HZ (1000..44100)");
    auto* bits_opt = app.add_option("--bits", bits, "sample width: 8 (unsigned) or 16 (signed)")
                         ->check(CLI::IsMember({8, 16}))
                         ->option_text("8|16");
    auto* mono_opt = app.add_flag("--mono", mono, "mix down to one channel");
    auto* stereo_opt = app.add_flag("--stereo", stereo, "two channels (mono is doubled)");
    mono_opt->excludes(stereo_opt);
    // Neither positional is marked as required, because --info runs without them; the conversion
    // path checks for both itself after parsing.
    app.add_option("INPUT", input, "the file to convert");
    app.add_option("OUTPUT", output, "the file to write");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help and --version by throwing as well, with exit code 0; app.exit
        // prints their text. Real mistakes carry another code and fall through to the one-line
        // message.
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        // One line that names us, as every other error does.
        std::fprintf(stderr, "qvconvert: %s (see qvconvert --help)\n", e.what());
        return exit_code(tools::ExitCode::bad_options);
    }
    // An option tests true when it appeared on the command line, whatever its value, so this does
    // not depend on the text in `info`. The check has to come before the one for INPUT and OUTPUT,
    // which would otherwise turn away a plain --info call.
    if (*info_opt) {
        if (!input.empty() || *rate_opt || *bits_opt || *mono_opt || *stereo_opt) {
            std::fprintf(stderr, "qvconvert: --info takes one FILE and no other options\n");
            return exit_code(tools::ExitCode::bad_options);
        }
        return show_info(info);
    }
    if (input.empty() || output.empty()) {
        std::fprintf(stderr, "qvconvert: INPUT and OUTPUT are both needed (see qvconvert --help)\n");
        return exit_code(tools::ExitCode::bad_options);
    }
    tools::ConvertOptions options;
    options.rate_hz = rate;
    options.bits = bits;
    // The parser has already refused --mono together with --stereo, so the order of the tests does
    // not matter; 0 means that neither was given.
    options.channels = mono ? 1 : stereo ? 2 : 0;
    // The handlers must be in place before the conversion starts, since a signal during the write
    // would otherwise end the process with the temporary file left behind. The --info path returns
    // earlier and keeps the default signal behaviour.
    install_signal_handlers();
    return convert(input, output, options);
}
