// Any set of QUAVOX_* variables: the machine profile either reads them into
// a machine that can be built, or refuses with one short line that begins
// with the variable at fault. An empty value reads as one not set, and a
// value that was read is refused once one of its options is given again.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "host/profile.h"

namespace {

const char* const k_names[] = {
    "QUAVOX_DRIVE_A", "QUAVOX_DRIVE_C", "QUAVOX_DRIVE_D", "QUAVOX_DRIVE_Z", "QUAVOX_DEFAULT_DRIVE",
    "QUAVOX_CPU",     "QUAVOX_LPT",     "QUAVOX_DRIVER",  "QUAVOX_AUDIO",   "QUAVOX_TRACE",
    "QUAVOX_STATE",   "XDG_STATE_HOME", "HOME",
};
constexpr size_t k_name_count = sizeof k_names / sizeof k_names[0];

// Two quoted parts of at most 60 characters, each control spelt out in
// four, and the fixed words around them.
constexpr size_t k_longest_message = 800;

using Env = std::map<std::string, std::string>;

bool read(const Env& env, host::Profile& profile, std::string& error) {
    host::Environment lookup = [&env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    return host::read_profile(lookup, "/work/dir", profile, error);
}

bool same(const host::Profile& a, const host::Profile& b) {
    for (size_t d = 0; d < a.drives.size(); ++d) {
        if (bool(a.drives[d]) != bool(b.drives[d])) return false;
        if (a.drives[d] && (a.drives[d]->host_folder != b.drives[d]->host_folder ||
                            a.drives[d]->read_only != b.drives[d]->read_only ||
                            a.drives[d]->free_bytes != b.drives[d]->free_bytes))
            return false;
    }
    const soundunit::UnitOptions& u = a.unit;
    const soundunit::UnitOptions& v = b.unit;
    return a.default_drives == b.default_drives && a.default_drive == b.default_drive && a.cpu == b.cpu &&
           a.printer_ports == b.printer_ports && a.driver_mode == b.driver_mode && a.audio == b.audio &&
           a.wav_path == b.wav_path && a.state_dir_given == b.state_dir_given && u.port == v.port &&
           u.irq == v.irq && u.voices == v.voices && u.pitch == v.pitch && u.level == v.level &&
           u.engaged == v.engaged && u.playing == v.playing && u.rate_factor == v.rate_factor &&
           u.trace_file == v.trace_file && u.state_dir == v.state_dir;
}

void check_refusal(const Env& env, const std::string& error) {
    if (error.empty() || error.find('\n') != std::string::npos) __builtin_trap();
    if (error.size() > k_longest_message) __builtin_trap();
    bool named = false;
    for (const auto& [name, value] : env)
        if (error.rfind(name + "=", 0) == 0) named = true;
    if (!named) __builtin_trap();
}

void check_profile(const host::Profile& profile) {
    if (profile.default_drive < 0 || profile.default_drive > 25) __builtin_trap();
    for (const auto& drive : profile.drives)
        if (drive && (drive->host_folder.empty() || drive->host_folder[0] != '/')) __builtin_trap();
    if (profile.audio == host::AudioMode::wav && (profile.wav_path.empty() || profile.wav_path[0] != '/'))
        __builtin_trap();
    const soundunit::UnitOptions& u = profile.unit;
    if (u.level < -1 || u.level > 127 || u.port < 1 || u.port > 3 || (u.irq != 5 && u.irq != 7) || u.voices < 1 ||
        u.voices > 4 || u.rate_factor < 0 || u.rate_factor > 255)
        __builtin_trap();
}

// The first word of text up to one of the separators; "" when there is none.
std::string first_word(const std::string& text, const char* separators) {
    size_t start = text.find_first_not_of(separators);
    if (start == std::string::npos) return "";
    return text.substr(start, text.find_first_of(separators, start) - start);
}

// A value that was read, with its first option given once more, is refused.
void check_repeat(const Env& env, const char* name, const std::string& repeated_value) {
    Env again = env;
    again[name] = repeated_value;
    host::Profile profile;
    std::string error;
    if (read(again, profile, error)) __builtin_trap();
    if (error.rfind(std::string(name) + "=", 0) != 0) __builtin_trap();
}

void check_repeats(const Env& env, const host::Profile& profile) {
    auto lpt = env.find("QUAVOX_LPT");
    if (lpt != env.end() && profile.printer_ports.size() == 3) {
        std::string port = first_word(lpt->second, ",");
        if (!port.empty() && port != "none" && port != "NONE") check_repeat(env, "QUAVOX_LPT", lpt->second + "," + port);
    }
    auto driver = env.find("QUAVOX_DRIVER");
    if (driver != env.end() && profile.driver_mode == host::DriverMode::options) {
        std::string word = first_word(driver->second, " \t\r\n");
        if (!word.empty()) check_repeat(env, "QUAVOX_DRIVER", driver->second + " " + word);
    }
    auto drive = env.find("QUAVOX_DRIVE_A");
    if (drive != env.end() && profile.drives[0]) {
        const std::string& v = drive->second;
        size_t colon = v.find(':');
        if (colon != std::string::npos && v.substr(0, colon).find('/') == std::string::npos) {
            std::string option = first_word(v.substr(0, colon), ",");
            if (!option.empty()) check_repeat(env, "QUAVOX_DRIVE_A", option + "," + v);
        }
    }
}

}  // namespace

// The input is a list of values, each led by a byte that chooses its
// variable and ended by a zero byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Env env;
    size_t at = 0;
    while (at < size) {
        const char* name = k_names[data[at++] % k_name_count];
        std::string value;
        while (at < size && data[at] != 0) value += char(data[at++]);
        ++at;
        env[name] = value;
    }

    host::Profile profile;
    std::string error;
    bool read_ok = read(env, profile, error);
    if (read_ok) {
        if (!error.empty()) __builtin_trap();
        check_profile(profile);
        check_repeats(env, profile);
    } else {
        check_refusal(env, error);
    }

    // Set but empty is not set, for every variable alike.
    Env without_empty;
    for (const auto& [name, value] : env)
        if (!value.empty()) without_empty[name] = value;
    host::Profile other;
    std::string other_error;
    bool other_ok = read(without_empty, other, other_error);
    if (other_ok != read_ok || other_error != error) __builtin_trap();
    if (read_ok && !same(profile, other)) __builtin_trap();
    return 0;
}
