#pragma once
// A whole emulated PC for a test: scripted keys, captured output, a clock the
// test moves, and temporary host folders as drives.
#include <memory>
#include <string>
#include <vector>

#include "support/manual_time.h"
#include "machine/keys.h"
#include "pc/dos/drive_storage.h"
#include "pc/machine.h"
#include "support/scripted_frontend.h"
#include "support/temp_folder.h"

namespace support {

struct TestMachine {
    explicit TestMachine(const pc::MachineConfig& config = {}) : machine(frontend, time, config) {}

    // Mounts a fresh temporary folder as the drive (0 = A) and gives it.
    TempFolder& mount_temp(int drive, pc::DriveConfig config = {}) {
        folders.push_back(std::make_unique<TempFolder>());
        config.host_folder = folders.back()->str();
        machine.dos().mount(drive, config);
        return *folders.back();
    }

    // Mounts a fresh, empty drive held in memory and gives it.
    std::shared_ptr<pc::MemoryDrive> mount_memory(int drive, pc::DriveConfig config = {}) {
        auto memory = std::make_shared<pc::MemoryDrive>();
        config.storage = memory;
        machine.dos().mount(drive, config);
        return memory;
    }

    support::ScriptedFrontend frontend;
    support::ManualTime time;
    machine::Machine machine;
    std::vector<std::unique_ptr<TempFolder>> folders;
};

}  // namespace support
