#pragma once
// A machine for the playback, key and path-entry tests: drive C: on a
// temporary folder, the resident driver behind vector 65h with a trace of
// its calls, and a Listen record with the screen in text mode.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "listen/listen.h"
#include "pc/machine.h"
#include "pc/scripted_frontend.h"
#include "support/temp_folder.h"

namespace player_bench {

// The resident driver as far as listen sees it: its entry point, signature
// and status block, and one trace line per call in the unit's own words.
class TracingDriver {
public:
    explicit TracingDriver(pc::Machine& machine) : machine_(machine) {
        uint16_t seg = machine.blocks.allocate(8);
        entry_ = pc::FarPtr{seg, 0x0010};
        machine.memory.write_block(pc::linear(pc::far_add(entry_, 2)), "QUAVOX VER 1.100", 16);
        machine.interrupts.add_handler_at(entry_, [this](pc::Regs& r) { call(r); });
        machine.interrupts.set_vector(0x65, entry_);
        machine.memory.write8(pc::far_add(status(), k_status_rate_factor), 1);
    }

    pc::FarPtr status() const { return pc::far_add(entry_, 30); }
    void set_byte(uint16_t offset, uint8_t v) { machine_.memory.write8(pc::far_add(status(), offset), v); }
    uint8_t byte(uint16_t offset) const { return machine_.memory.read8(pc::far_add(status(), offset)); }
    // The sound that plays comes to its end.
    void finish() { set_byte(k_status_playing, 0); }

    std::vector<std::string> lines;

private:
    void call(pc::Regs& r) {
        char line[64];
        switch (r.ah()) {
        case k_fn_set_level: std::snprintf(line, sizeof line, "set_level %d", r.al()); break;
        case k_fn_enable_output: std::snprintf(line, sizeof line, "enable_output %d", r.al()); break;
        case k_fn_stop_all: std::snprintf(line, sizeof line, "stop_all"); break;
        case k_fn_set_timer: std::snprintf(line, sizeof line, "set_timer %d", r.al()); break;
        case k_fn_start_voice: std::snprintf(line, sizeof line, "start_voice %d %d", r.al(), r.bl()); break;
        case k_fn_stop_voice: std::snprintf(line, sizeof line, "stop_voice %d", r.al()); break;
        case k_fn_voice_control: std::snprintf(line, sizeof line, "voice_control %d %d", r.al(), r.bl()); break;
        case k_fn_set_sound: std::snprintf(line, sizeof line, "set_sound %04X:%04X", r.dx, r.bx); break;
        case k_fn_set_repeat: std::snprintf(line, sizeof line, "set_repeat %d %d", r.al(), r.bl()); break;
        default: std::snprintf(line, sizeof line, "function %d", r.ah()); break;
        }
        lines.push_back(line);
        if (r.ah() == k_fn_start_voice) set_byte(k_status_playing, 1);
        if (r.ah() == k_fn_stop_voice || r.ah() == k_fn_stop_all) set_byte(k_status_playing, 0);
        if (r.ah() == k_fn_set_level) set_byte(k_status_level, r.al());
        if (r.ah() == k_fn_set_timer) set_byte(k_status_timer_value, r.al());
    }

    pc::Machine& machine_;
    pc::FarPtr entry_;
};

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
    SoundHeader h;
    h.kind = f.kind;
    h.flags = f.flags;
    h.rate = f.rate;
    h.length = f.length ? f.length : int32_t(f.data_bytes);
    int32_t frames = int32_t(f.data_bytes);
    if (f.flags & k_flag_stereo) frames /= 2;
    if (f.flags & k_flag_halve_frames) frames /= 2;
    h.frames = f.frames ? f.frames : frames;
    h.data = pc::FarPtr{0xDEAD, 0xBEEF};  // what a file holds there is never used
    h.aux = f.aux;
    uint8_t header[k_sound_header_bytes];
    sound_header_to_bytes(h, header);
    std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
    for (uint32_t i = 0; i < f.data_bytes; ++i) bytes += char(0x80 + (i % 32));
    return bytes;
}

// Lets a test look at the screen whenever the program waits for a key.
struct ProbingFrontend : pc::ScriptedFrontend {
    std::function<void()> before_wait;
    int wait_key() override {
        if (before_wait) before_wait();
        return ScriptedFrontend::wait_key();
    }
};

inline pc::DriveConfig drive_at(const std::string& host_folder) {
    pc::DriveConfig config;
    config.host_folder = host_folder;
    return config;
}

struct Bench {
    support::TempFolder folder;
    ProbingFrontend frontend;
    pc::ManualTime time;
    pc::Machine machine{frontend, time};
    TracingDriver driver{machine};
    Listen l{machine};

    Bench() {
        folder.make_folder("c");
        machine.dos.mount(2, drive_at(folder.at("c").string()));
        machine.dos.select_drive(2);
        l.driver_status = driver.status();
        l.current_drive = l.previous_drive = 3;
        std::snprintf(l.current_dir, sizeof l.current_dir, "C:\\");
        machine.screen.set_video_mode(3);
        // Critical errors reach listen's own handler, as after start-up.
        pc::FarPtr handler = machine.interrupts.add_handler([this](pc::Regs& r) { on_critical_error(l, r); });
        machine.interrupts.set_vector(0x24, handler);
    }

    // A file in C:\ (host folder c/).
    // Drive letter 0 = A, on host folder name (missing: no disk in it).
    void mount(int drive, const std::string& name) { machine.dos.mount(drive, drive_at(folder.at(name).string())); }
    void write(const std::string& name, const std::string& bytes) { folder.write_file("c/" + name, bytes); }
    void write_sound(const std::string& name, const SoundFile& f = {}) { write(name, sound_bytes(f)); }

    // The trace lines since the last call.
    std::vector<std::string> calls() {
        std::vector<std::string> out(driver.lines.begin() + long(seen_), driver.lines.end());
        seen_ = driver.lines.size();
        return out;
    }

    // Entries linked as a scan leaves them, with the window on the first.
    SoundEntry* catalogue(const std::vector<std::string>& names) {
        SoundEntry* prev = nullptr;
        for (const std::string& name : names) {
            SoundEntry* e = allocate_entry(l);
            std::snprintf(e->name, sizeof e->name, "%s", name.c_str());
            e->size = 100;
            e->prev = prev;
            if (prev) prev->next = e;
            else l.list_head = e;
            prev = e;
            ++l.file_count;
            l.total_bytes += e->size;
        }
        l.window_top = l.list_head;
        return l.list_head;
    }

    static SoundEntry* nth(SoundEntry* head, int n) {
        while (n-- > 0 && head) head = head->next;
        return head;
    }

    void press(const std::string& keys) { frontend.type_on_wait(keys); }
    void press_extended(int scan) { frontend.type_on_wait_extended(scan); }
    // Runs the key dispatcher on one typed key.
    void key(int code) {
        frontend.type_on_wait_key(code);
        handle_key(l);
    }
    void extended(int scan) {
        frontend.type_on_wait_extended(scan);
        handle_key(l);
    }

    std::string text(int row, int col, int len) const { return machine.screen.text_at(row, col, len); }
    uint8_t attr(int row, int col) const { return machine.screen.attr_at(row, col); }

private:
    size_t seen_ = 0;
};

}  // namespace player_bench
