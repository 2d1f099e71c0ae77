#pragma once
#include <functional>
#include <optional>
#include <string>

// Drive C:'s start-up files, read as the PC reads them at boot, for the one
// thing the machine needs from them: whether the sound unit's driver loads,
// and with which options.
namespace pc {

class Dos;


enum class BootDriver {
    no_files,    // neither CONFIG.SYS nor AUTOEXEC.BAT on C:
    not_loaded,  // the files are there, but no line loads the driver from a file that exists
    loaded,
};

struct BootLoad {
    BootDriver driver = BootDriver::no_files;
    std::string options;  // the load options on the line, as written
    std::string line;     // the line that loads it
};

// CONFIG.SYS is read before AUTOEXEC.BAT; the first line that loads the
// driver from a file that exists wins, as a second copy would not load.
// `exists` answers for a full DOS path such as C:\QUAVOX\QUAVOX.SYS.
BootLoad find_boot_load(const std::optional<std::string>& config_sys, const std::optional<std::string>& autoexec_bat,
                        const std::function<bool(const std::string& dos_path)>& exists);

// The same, for the files on drive C: of a machine.
BootLoad find_boot_load(Dos& dos);

}  // namespace pc
