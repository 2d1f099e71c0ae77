/*
 * Builds a Profile from the QUAVOX_* variables and a few standard ones such as HOME. Readers for
 * the drives, default drive, processor, printer ports, driver and audio run in a fixed order, and
 * the first bad value ends the reading with a message that names the variable and quotes its
 * value. The drives must come first, because the default drive is checked against them. Trace,
 * lock and state paths come last and cannot fail. After a failure the profile is only partly
 * filled and not to be used.
 */
#include "host/profile.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "host/terminal/printable.h"
#include "soundunit/core/load_options.h"
#include "textrules/words.h"

namespace host {

namespace {

// The cast matters: tolower is undefined for a negative char, which a byte above 0x7F can be.
std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// An absolute path is returned exactly as given. A relative one is joined and tidied by its text
// alone, without looking at the disk: "../b" from /home/me gives /home/b.
std::string absolute(const std::string& path, const std::string& working_dir) {
    if (!path.empty() && path[0] == '/') return path;
    return (std::filesystem::path(working_dir) / path).lexically_normal().string();
}

std::string bad(const std::string& name, const std::string& value, const std::string& why) {
    return name + "=" + quoted_value(value) + ": " + why;
}

// A value that is set and not empty: an empty variable counts as not set,
// for every variable alike.
const char* value_of(const Environment& env, const char* name) {
    const char* v = env(name);
    return v && *v ? v : nullptr;
}

// A diskette takes tenths of a second; longer would only look like a hang.
constexpr int64_t k_longest_drive_delay_ms = 10000;

// The largest free= a drive takes: half of what its count holds, so that
// the bytes of deleted files given back to it can never overflow it.
constexpr int64_t k_largest_free_bytes = INT64_MAX / 2;

// Decimal digits only, leading zeros and all, up to `largest`.
bool parse_count(const std::string& text, int64_t largest, int64_t& out) {
    // Empty text is refused here, since the loop below would let it through as 0.
    if (text.empty()) return false;
    int64_t v = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        int digit = c - '0';
        // Tested before multiplying, so v can neither pass `largest` nor overflow. With a largest
        // of 10000 and v at 1000, the digit 0 passes (10000 / 10 is 1000), but 1 is refused (9999
        // / 10 is 999).
        if (v > (largest - digit) / 10) return false;
        v = v * 10 + digit;
    }
    // `out` is written only on success, so a refused number leaves the caller's value as it was.
    out = v;
    return true;
}

// FOLDER;FOLDER...: the diskettes a drive can be given one after the other.
bool parse_diskettes(const std::string& folders, const std::string& working_dir, std::vector<std::string>& out,
                     std::string& why) {
    // Folders are added as they are read, so after a failure `out` may hold the first few of them.
    out.clear();
    size_t start = 0;
    for (;;) {
        size_t semicolon = folders.find(';', start);
        std::string folder = folders.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start);
        if (folder.empty()) {
            // A wholly empty value gets the first message; "a;", ";a" and "a;;b" get the second.
            why = out.empty() && semicolon == std::string::npos ? "no folder given" : "an empty folder in the list";
            return false;
        }
        out.push_back(absolute(folder, working_dir));
        // With a semicolon at the very end, start becomes the length of the text; substr accepts
        // that and gives an empty folder, which the next round refuses.
        if (semicolon == std::string::npos) return true;
        start = semicolon + 1;
    }
}

// [OPTIONS:]FOLDER[;FOLDER...]. What comes before the first colon is an
// option list when it holds no slash; a folder whose name has a colon can
// be written ./a:b.
bool parse_drive(const std::string& value, const std::string& working_dir, pc::DriveConfig& out,
                 std::vector<std::string>& diskettes, std::string& why) {
    std::string folder = value;
    size_t colon = value.find(':');
    // A slash before the colon makes the whole value a folder list. "ro,delay=200:/d/1;/d/2"
    // splits into two options and two diskettes, while "./a:b" stays one folder.
    if (colon != std::string::npos && value.substr(0, colon).find('/') == std::string::npos) {
        std::string options = value.substr(0, colon);
        folder = value.substr(colon + 1);
        std::string seen = ",";  // the options' names so far, each followed by a comma
        for (const std::string& option : textrules::split_words(options, ",", textrules::EmptyWords::kept)) {
            // The name ends at the equals sign, so free=1 and free=2 count as the same option
            // given twice.
            std::string option_name = option.substr(0, option.find('='));
            // The commas on both sides make the search match whole names only: after "ro", `seen`
            // is ",ro,", which does not contain ",r,".
            if (!option_name.empty() && seen.find("," + option_name + ",") != std::string::npos) {
                why = "drive option '" + quoted_value(option_name) + "' given twice";
                return false;
            }
            seen += option_name + ",";
            if (option == "ro") {
                out.read_only = true;
            } else if (option.rfind("free=", 0) == 0) {
                if (!parse_count(option.substr(5), k_largest_free_bytes, out.free_bytes)) {
                    why = "free= wants a number of bytes, at most " + std::to_string(k_largest_free_bytes);
                    return false;
                }
            } else if (option.rfind("delay=", 0) == 0) {
                int64_t ms = 0;
                if (!parse_count(option.substr(6), k_longest_drive_delay_ms, ms)) {
                    why = "delay= wants milliseconds, at most " + std::to_string(k_longest_drive_delay_ms);
                    return false;
                }
                // The limit of 10000 just checked makes the narrowing to int lose nothing.
                out.delay_ms = int(ms);
            } else {
                why = "unknown drive option '" + quoted_value(option) + "' (options are ro, free=BYTES and delay=MS)";
                return false;
            }
        }
    }
    if (!parse_diskettes(folder, working_dir, diskettes, why)) return false;
    // The first folder is the one in the drive at the start. The list is kept only when there are
    // at least two to change between; DisketteDrives skips a drive with fewer.
    out.host_folder = diskettes.front();
    if (diskettes.size() == 1) diskettes.clear();
    return true;
}

// One drive given by the user is enough to drop the default C:. With only QUAVOX_DRIVE_A set,
// there is no C: at all.
bool read_drives(const Environment& env, const std::string& working_dir, Profile& out, std::string& error) {
    for (int d = 0; d < 26; ++d) {
        std::string name = std::string("QUAVOX_DRIVE_") + char('A' + d);
        const char* v = value_of(env, name.c_str());
        if (!v) continue;
        pc::DriveConfig config;
        std::string why;
        // The diskette list goes straight into the profile, while the drive itself is stored only
        // after its value has parsed.
        if (!parse_drive(v, working_dir, config, out.diskettes[size_t(d)], why)) {
            error = bad(name, v, why);
            return false;
        }
        out.drives[size_t(d)] = config;
        out.default_drives = false;
    }
    if (out.default_drives) {
        pc::DriveConfig root;
        root.host_folder = "/";
        root.read_only = true;
        out.drives[2] = root;  // its current directory is set when it is mounted
    }
    return true;
}

// Needs read_drives to have run, since both the fallback and the check below look at which drives
// are present.
bool read_default_drive(const Environment& env, Profile& out, std::string& error) {
    const char* v = value_of(env, "QUAVOX_DEFAULT_DRIVE");
    if (!v) {
        // Drives given without a C: among them: start on the first that is
        // there, not on a drive that does not exist.
        if (out.drives[2]) return true;
        // With only B: and D: given, this starts on B:, drive number 1.
        for (int d = 0; d < 26; ++d) {
            if (!out.drives[size_t(d)]) continue;
            out.default_drive = d;
            break;
        }
        return true;
    }
    std::string text = v;
    // "c", "C" and "C:" all name the same drive; anything longer, such as "C:\", is refused below.
    if (text.size() == 2 && text[1] == ':') text.pop_back();
    if (text.size() != 1 || !std::isalpha(static_cast<unsigned char>(text[0]))) {
        error = bad("QUAVOX_DEFAULT_DRIVE", v, "expected a drive letter, A to Z");
        return false;
    }
    int d = std::toupper(static_cast<unsigned char>(text[0])) - 'A';
    if (!out.drives[size_t(d)]) {
        error = bad("QUAVOX_DEFAULT_DRIVE", v, std::string("drive ") + char('A' + d) + ": is not mounted");
        return false;
    }
    out.default_drive = d;
    return true;
}

bool read_cpu(const Environment& env, Profile& out, std::string& error) {
    const char* v = value_of(env, "QUAVOX_CPU");
    if (!v) return true;
    std::string text = v;
    if (text == "8088") {
        out.cpu = pc::CpuClass::i8088;
    } else if (text == "286") {
        out.cpu = pc::CpuClass::i286;
    } else if (text == "386") {
        out.cpu = pc::CpuClass::i386;
    } else {
        error = bad("QUAVOX_CPU", v, "expected 8088, 286 or 386");
        return false;
    }
    return true;
}

bool read_printer_ports(const Environment& env, Profile& out, std::string& error) {
    const char* v = value_of(env, "QUAVOX_LPT");
    if (!v) return true;
    std::string text = lower(v);
    // A value replaces the whole set of ports and does not add to the default one; 0 marks a port
    // that is absent. "1,lpt3" gives 0x378, 0, 0x3BC.
    out.printer_ports = {0, 0, 0};
    if (text == "none") return true;
    bool any = false;
    for (std::string item : textrules::split_words(text, ",", textrules::EmptyWords::kept)) {
        // The text is in lower case by now, so LPT1 works as well. A bare "lpt" leaves an empty
        // item, which the length test refuses.
        if (item.rfind("lpt", 0) == 0) item = item.substr(3);
        if (item.size() != 1 || item[0] < '1' || item[0] > '3') {
            error = bad("QUAVOX_LPT", v, "expected port numbers 1 to 3 separated by commas, or none");
            return false;
        }
        int n = item[0] - '0';
        // A slot that is no longer 0 was filled by an earlier item, so "1,lpt1" is caught as a
        // repeat.
        if (out.printer_ports[size_t(n - 1)] != 0) {
            error = bad("QUAVOX_LPT", v, std::string("port ") + item[0] + " given twice");
            return false;
        }
        out.printer_ports[size_t(n - 1)] = printer_port_base(n);
        any = true;
    }
    if (!any) {
        error = bad("QUAVOX_LPT", v, "expected port numbers 1 to 3 separated by commas, or none");
        return false;
    }
    return true;
}

// When the variable is unset the mode stays as it was. Options given here make driver_to_load use
// out.unit and never look at the start-up files of C:.
bool read_driver(const Environment& env, Profile& out, std::string& error) {
    const char* v = value_of(env, "QUAVOX_DRIVER");
    if (!v) return true;
    // "off" has to be caught before the option parser, as it sets the mode and not one of the
    // unit's options.
    if (lower(v) == "off") {
        out.driver_mode = DriverMode::off;
        return true;
    }
    soundunit::WordFault fault;
    if (!soundunit::parse_driver_options(v, soundunit::DriverWords::profile, out.unit, fault)) {
        char why[256];
        soundunit::fault_text(fault, quoted_value(std::string(fault.word)), "off", why, sizeof why);
        error = bad("QUAVOX_DRIVER", v, why);
        return false;
    }
    out.driver_mode = DriverMode::options;
    return true;
}

bool read_audio(const Environment& env, const std::string& working_dir, Profile& out, std::string& error) {
    const char* v = value_of(env, "QUAVOX_AUDIO");
    if (!v) return true;
    std::string text = v;
    if (lower(text) == "auto") {
        out.audio = AudioMode::automatic;
    } else if (lower(text) == "none") {
        out.audio = AudioMode::none;
    } else if (text.rfind("wav:", 0) == 0 && text.size() > 4) {
        out.audio = AudioMode::wav;
        out.wav_path = absolute(text.substr(4), working_dir);
    } else {
        error = bad("QUAVOX_AUDIO", v, "expected auto, none or wav:FILE");
        return false;
    }
    return true;
}

// HOME wins over the password database, so a user can redirect it. The result is empty when
// neither gives a folder, and the caller has to allow for that.
std::string home_folder(const Environment& env) {
    if (const char* h = value_of(env, "HOME")) return h;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// The state folder is looked for in the order QUAVOX_STATE, XDG_STATE_HOME, home folder, and the
// first hit returns. Settings that have nothing to do with it must therefore be read above that
// search, as the trace file and lock folder are.
void read_files(const Environment& env, const std::string& working_dir, Profile& out) {
    if (const char* v = value_of(env, "QUAVOX_TRACE")) out.unit.trace_file = absolute(v, working_dir);
    // The output is one per session, as the runtime folder is; a relative
    // value is ignored, as the base directory rules say.
    const char* runtime = value_of(env, "XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') out.unit.lock_dir = std::string(runtime) + "/quavox";
    if (const char* v = value_of(env, "QUAVOX_STATE")) {
        out.unit.state_dir = absolute(v, working_dir);
        // Set for QUAVOX_STATE alone, so that later code can tell a folder the user chose from a
        // derived one.
        out.state_dir_given = true;
        return;
    }
    const char* xdg = value_of(env, "XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is passed over too, and the search goes on to the home folder.
    if (xdg && xdg[0] == '/') {
        out.unit.state_dir = std::string(xdg) + "/quavox";
        return;
    }
    std::string home = home_folder(env);
    if (!home.empty()) out.unit.state_dir = home + "/.local/state/quavox";
}

}  // namespace

Environment process_environment() {
    return [](const char* name) -> const char* { return std::getenv(name); };
}

// The usual PC base addresses of LPT1 to LPT3. Any other number gives 0, the same value that marks
// an absent port in the profile.
uint16_t printer_port_base(int number) {
    switch (number) {
    case 1: return 0x378;
    case 2: return 0x278;
    case 3: return 0x3BC;
    default: return 0;
    }
}

namespace {

bool read_profile_as_given(const Environment& env, const std::string& working_dir, Profile& out,
                           std::string& error) {
    // Starting from a fresh Profile keeps settings of an earlier reading from showing through
    // where a variable is now unset.
    out = Profile{};
    if (!read_drives(env, working_dir, out, error)) return false;
    if (!read_default_drive(env, out, error)) return false;
    if (!read_cpu(env, out, error)) return false;
    if (!read_printer_ports(env, out, error)) return false;
    if (!read_driver(env, out, error)) return false;
    if (!read_audio(env, working_dir, out, error)) return false;
    read_files(env, working_dir, out);
    return true;
}

}  // namespace

// The messages quote text from the environment, so printable is applied here, once for all the
// readers. On success `error` is left untouched.
bool read_profile(const Environment& env, const std::string& working_dir, Profile& out, std::string& error) {
    if (read_profile_as_given(env, working_dir, out, error)) return true;
    error = printable(error);
    return false;
}

}  // namespace host
