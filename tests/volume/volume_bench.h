/*
 * Runs volume against a hand-made driver: load_driver writes a signature and a status block into
 * memory and hooks the interrupt, and each call the program then makes goes through on_call, which
 * adds a line to calls and updates the status bytes. The front end takes a picture of the screen
 * at each wait and then lets a test hook step in. Load the driver and queue the keys before run;
 * calls, sounds and screens pile up over the life of the Bench. Several names here are also
 * defined in volume_machine.h, so a source file can include only one of the two.
 */
#pragma once
// A whole machine for running volume: a stand-in driver behind interrupt 65h
// that keeps a trace of the calls in the sound unit's trace format, and a
// front end that photographs the screen each time the program waits for a key.
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "pc/scripted_frontend.h"
#include "volume/entry.h"
#include "volume/volume.h"

namespace volume_test {

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};
using Grid = std::array<std::array<Cell, pc::k_screen_cols>, pc::k_screen_rows>;

inline Grid grid_of(const pc::Screen& screen) {
    Grid g;
    // The screen counts rows and columns from 1 and the grid from 0, so row 25 lands in g[24].
    for (int r = 1; r <= pc::k_screen_rows; ++r)
        for (int c = 1; c <= pc::k_screen_cols; ++c)
            g[size_t(r - 1)][size_t(c - 1)] = Cell{screen.char_at(r, c), screen.attr_at(r, c)};
    return g;
}

class WaitingFrontend : public pc::ScriptedFrontend {
public:
    int wait_key() override {
        // The picture is taken before the hook runs, so what the hook changes shows up in the next
        // picture at the earliest. The hook gets 0 at the first wait, because waits goes up only
        // afterwards.
        if (screen) screens.push_back(grid_of(*screen));
        if (before_wait) before_wait(waits);
        ++waits;
        return ScriptedFrontend::wait_key();
    }
    const pc::Screen* screen = nullptr;
    std::vector<Grid> screens;          // the screen before each key was read
    std::function<void(int)> before_wait;  // gets the number of waits so far
    int waits = 0;
};

// What the driver was handed at set_sound, read in place as a driver reads it.
struct HandedSound {
    SoundHeader header;
    pc::FarPtr block;
    std::vector<uint8_t> samples;
    bool in_program_image = false;
    uint16_t rate_at_the_time = 0;
};

constexpr pc::FarPtr k_entry{0xC000, 0x0010};
// The status block lies 30 bytes after the entry point, clear of the signature, which takes up
// bytes 2 to 17.
constexpr pc::FarPtr k_status{0xC000, 0x0010 + 30};
constexpr uint16_t k_rate_before = 11025;
constexpr uint8_t k_timer_before = 99;

class Bench {
public:
    // The screen pointer can be set only in the body, once machine exists. It points into this
    // object, so a Bench must not be copied or moved.
    explicit Bench(int start_video_mode = 3) : machine(frontend, time, config_for(start_video_mode)) {
        frontend.screen = &machine.screen;
    }

    void load_driver(int level, int engaged) {
        machine.memory.write_block(pc::linear(pc::far_add(k_entry, 2)), k_driver_signature, 16);
        machine.memory.write8(pc::far_add(k_status, k_status_level), uint8_t(level));
        machine.memory.write8(pc::far_add(k_status, k_status_engaged), uint8_t(engaged));
        machine.memory.write16(pc::far_add(k_status, k_status_rate), k_rate_before);
        machine.memory.write8(pc::far_add(k_status, k_status_timer_value), k_timer_before);
        // The handler keeps this, so the Bench must outlive any call through the interrupt.
        machine.interrupts.add_handler_at(k_entry, [this](pc::Regs& r) { on_call(r); });
        machine.interrupts.set_vector(k_driver_interrupt, k_entry);
    }

    int run(const std::vector<std::string>& args) {
        return pc::run_program(machine, volume_main, args);
    }

    // Keys typed while the program waits for them.
    void keys(std::initializer_list<int> list) {
        for (int k : list) frontend.type_on_wait_key(k);
    }
    void extended(int scan) { frontend.type_on_wait_extended(scan); }

    // Writes straight into the status block, as if another program had changed it, and so leaves
    // no line in calls.
    void set_engaged(int engaged) { machine.memory.write8(pc::far_add(k_status, k_status_engaged), uint8_t(engaged)); }
    void set_timer_value(uint8_t t) { machine.memory.write8(pc::far_add(k_status, k_status_timer_value), t); }
    DriverStatus status() { return DriverStatus(machine.memory, k_status); }

    // machine is built from frontend and time, so both must stay declared before it.
    WaitingFrontend frontend;
    pc::ManualTime time;
    pc::Machine machine;
    std::vector<std::string> calls;
    std::vector<HandedSound> sounds;

private:
    // Static, because it is called while machine is still being built.
    static pc::MachineConfig config_for(int mode) {
        pc::MachineConfig c;
        c.start_video_mode = mode;
        return c;
    }

    void on_call(pc::Regs& r) {
        char line[64];
        switch (r.ah()) {
        case k_fn_set_level:
            std::snprintf(line, sizeof line, "set_level %d", r.al());
            // The level is stored as well as traced, so a later status() shows what was set. The
            // timer value is treated the same way, but enable_output leaves the engaged byte
            // alone.
            machine.memory.write8(pc::far_add(k_status, k_status_level), r.al());
            break;
        case k_fn_enable_output: std::snprintf(line, sizeof line, "enable_output %d", r.al()); break;
        case k_fn_stop_all: std::snprintf(line, sizeof line, "stop_all"); break;
        case k_fn_set_timer:
            std::snprintf(line, sizeof line, "set_timer %d", r.al());
            machine.memory.write8(pc::far_add(k_status, k_status_timer_value), r.al());
            break;
        case k_fn_start_voice: std::snprintf(line, sizeof line, "start_voice %d %d", r.al(), r.bl()); break;
        case k_fn_set_sound:
            std::snprintf(line, sizeof line, "set_sound %04X:%04X", r.dx, r.bx);
            record_sound(pc::FarPtr{r.dx, r.bx});
            break;
        // A function not listed above still leaves a line with its registers, so an unexpected
        // call makes a comparison of traces fail.
        default: std::snprintf(line, sizeof line, "function %02X %d %d %d", r.ah(), r.al(), r.bl(), r.bh());
        }
        calls.push_back(line);
    }

    void record_sound(pc::FarPtr block) {
        HandedSound s;
        s.block = block;
        s.header = read_sound_header(machine.memory, block);
        s.samples.resize(k_tone_samples_bytes);
        machine.memory.read_block(pc::linear(s.header.data), s.samples.data(), s.samples.size());
        uint32_t image = uint32_t(machine.program_segment) * 16;
        uint32_t image_end = image + 0x10000;
        // The end may touch the limit: with segment 0x1000 the image runs from 0x10000 to 0x20000,
        // and 2560 bytes from 0x1F600 just fit.
        auto inside = [&](uint32_t a, uint32_t n) { return a >= image && a + n <= image_end; };
        s.in_program_image = machine.program_segment != 0 && inside(pc::linear(block), k_sound_header_bytes) &&
                             inside(pc::linear(s.header.data), k_tone_samples_bytes);
        // Read during the call, so it tells which rate was in the status block when the sound was
        // handed over.
        s.rate_at_the_time = status().rate();
        sounds.push_back(s);
    }
};

}  // namespace volume_test
