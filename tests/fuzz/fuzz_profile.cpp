// Any set of QUAVOX_* variables: the machine profile either reads them into
// a machine that can be built, or refuses with one line that begins with
// the variable at fault.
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

}  // namespace

// The input is a list of values, each led by a byte that chooses its
// variable and ended by a zero byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::map<std::string, std::string> env;
    size_t at = 0;
    while (at < size) {
        const char* name = k_names[data[at++] % k_name_count];
        std::string value;
        while (at < size && data[at] != 0) value += char(data[at++]);
        ++at;
        env[name] = value;
    }
    host::Environment lookup = [&env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };

    host::Profile profile;
    std::string error;
    if (!host::read_profile(lookup, "/work/dir", profile, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) __builtin_trap();
        bool named = false;
        for (const auto& [name, value] : env)
            if (error.rfind(name + "=", 0) == 0) named = true;
        if (!named) __builtin_trap();
        return 0;
    }
    if (!error.empty()) __builtin_trap();
    if (profile.default_drive < 0 || profile.default_drive > 25) __builtin_trap();
    for (const auto& drive : profile.drives)
        if (drive && (drive->host_folder.empty() || drive->host_folder[0] != '/')) __builtin_trap();
    if (profile.audio == host::AudioMode::wav && (profile.wav_path.empty() || profile.wav_path[0] != '/'))
        __builtin_trap();
    const soundunit::UnitOptions& u = profile.unit;
    if (u.level < -1 || u.level > 127 || u.port < 1 || u.port > 3 || (u.irq != 5 && u.irq != 7) || u.voices < 1 ||
        u.voices > 4 || u.rate_factor < 0 || u.rate_factor > 255)
        __builtin_trap();
    return 0;
}
