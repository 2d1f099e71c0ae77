#pragma once
// A machine for the playback, key and path-entry tests: drive C: on a
// temporary folder, the sound unit behind vector 65h with its trace and its
// test clock, and a Listen record with the screen in text mode and the
// unit's output on, as after start-up.
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/manual_time.h"
#include "catalogue_builder.h"
#include "listen/listen.h"
#include "pc/machine.h"
#include "support/scripted_frontend.h"
#include "soundunit/sound_unit.h"
#include "support/temp_folder.h"

namespace player_test {

using namespace listen;

// A sound file: its header's fields and then data_bytes bytes of samples.
struct SoundFile {
    uint8_t kind = 1;
    uint8_t flags = 0;
    uint16_t rate = 8000;
    int32_t length = 0;   // 0: the data size
    int32_t frames = 0;   // 0: as the data and flags give it
    uint32_t aux = 0x11223344;
    uint32_t data_bytes = 800;
};

inline std::string sound_bytes(const SoundFile& f) {
    driver::SoundHeader h;
    h.kind = f.kind;
    h.flags = f.flags;
    h.rate = f.rate;
    h.length = f.length ? f.length : int32_t(f.data_bytes);
    int32_t frames = int32_t(f.data_bytes);
    if (f.flags & driver::k_flag_stereo) frames /= 2;
    if (f.flags & driver::k_flag_16bit) frames /= 2;
    h.frames = f.frames ? f.frames : frames;
    h.data = machine::FarPtr{0xDEAD, 0xBEEF};  // what a file holds there is never used
    h.aux = f.aux;
    uint8_t header[driver::k_sound_header_bytes];
    driver::sound_header_to_bytes(h, header);
    std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
    for (uint32_t i = 0; i < f.data_bytes; ++i) bytes += char(0x80 + (i % 32));
    return bytes;
}

// Lets a test look at the screen whenever the program waits for a key.
struct ProbingFrontend : support::ScriptedFrontend {
    std::function<void()> before_wait;
    int wait_key() override {
        if (before_wait) before_wait();
        return ScriptedFrontend::wait_key();
    }
};

inline soundunit::UnitOptions unit_options(const support::TempFolder& folder) {
    soundunit::UnitOptions options;
    options.trace_file = folder.at("trace.txt").string();
    return options;
}

inline pc::DriveConfig drive_at(const std::string& host_folder) {
    pc::DriveConfig config;
    config.host_folder = host_folder;
    return config;
}

struct PlayerMachine {
    support::TempFolder folder;
    ProbingFrontend frontend;
    support::ManualTime time;
    machine::Machine machine{frontend, time};
    soundunit::SoundUnit unit{machine, unit_options(folder)};
    Listen l{machine};

    PlayerMachine() {
        folder.make_folder("c");
        machine.dos().mount(2, drive_at(folder.at("c").string()));
        machine::dos_select_drive(machine, 2);
        driver::DriverInfo info;
        if (driver::find_driver(machine, info)) l.driver_status = info.status;
        driver::driver_call(machine, driver::k_fn_enable_output, 1, 0, 0);
        calls();
        l.current_drive = l.previous_drive = 3;
        std::snprintf(l.current_dir, sizeof l.current_dir, "C:\\");
        machine::screen_set_video_mode(machine, 3);
        // Critical errors reach listen's own handler, as after start-up.
        machine::FarPtr handler = machine.interrupts().add_handler([this](machine::Regs& r) { on_critical_error(l, r); });
        machine.interrupts().set_vector(0x24, handler);
    }

    // Drive letter 0 = A, on host folder name (missing: no disk in it).
    void mount(int drive, const std::string& name) { machine.dos().mount(drive, drive_at(folder.at(name).string())); }
    // A file in C:\ (host folder c/).
    void write(const std::string& name, const std::string& bytes) { folder.write_file("c/" + name, bytes); }
    void write_sound(const std::string& name, const SoundFile& f = {}) { write(name, sound_bytes(f)); }

    // The unit's trace lines since the last call.
    std::vector<std::string> calls() {
        std::vector<std::string> lines;
        std::string text = folder.read_file("trace.txt");
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(text.substr(at, end - at));
        std::vector<std::string> out(lines.begin() + long(std::min(seen_, lines.size())), lines.end());
        seen_ = lines.size();
        return out;
    }

    void set_status_byte(uint16_t offset, uint8_t v) { machine.memory().write8(machine::far_add(l.driver_status, offset), v); }
    // Lets the unit's clock run until the sound that plays has ended (a
    // minute at most).
    void finish_sound() {
        for (int i = 0; i < 600 && l.status().playing(); ++i) unit.advance(soundunit::k_output_rate_hz / 10);
    }

    // Entries linked as a scan leaves them, with the window on the first.
    SoundEntry* catalogue(const std::vector<std::string>& names) {
        link_catalogue(l, names, std::vector<int32_t>(names.size(), 100));
        l.window_top = l.list_head;
        return l.list_head;
    }

    static SoundEntry* nth(SoundEntry* head, int n) {
        while (n-- > 0 && head) head = head->next;
        return head;
    }

    // Runs the key dispatcher on one typed key.
    void key(int code) {
        frontend.type_on_wait_key(code);
        handle_key(l);
    }
    void extended(int scan) {
        frontend.type_on_wait_extended(scan);
        handle_key(l);
    }

    std::string text(int row, int col, int len) const { return machine.screen().text_at(row, col, len); }
    uint8_t attr(int row, int col) const { return machine.screen().attr_at(row, col); }

private:
    size_t seen_ = 0;
};

}  // namespace player_test
