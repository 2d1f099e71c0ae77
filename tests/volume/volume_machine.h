#pragma once
// A whole machine for running volume on the emulated sound unit, whose trace
// tells the driver calls, and a front end that photographs the screen each
// time the program waits for a key.
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/manual_time.h"
#include "driver/driver.h"
#include "machine/keys.h"
#include "pc/machine.h"
#include "support/scripted_frontend.h"
#include "soundunit/sound_unit.h"
#include "support/temp_folder.h"
#include "volume/entry.h"
#include "volume/volume.h"

namespace volume_test {

using namespace volume;

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};
using Grid = std::array<std::array<Cell, machine::k_screen_cols>, machine::k_screen_rows>;

inline Grid grid_of(const pc::Screen& screen) {
    Grid g;
    for (int r = 1; r <= machine::k_screen_rows; ++r)
        for (int c = 1; c <= machine::k_screen_cols; ++c)
            g[size_t(r - 1)][size_t(c - 1)] = Cell{screen.char_at(r, c), screen.attr_at(r, c)};
    return g;
}

class WaitingFrontend : public support::ScriptedFrontend {
public:
    int wait_key() override {
        if (screen) screens.push_back(grid_of(*screen));
        if (before_wait) before_wait(waits);
        ++waits;
        return ScriptedFrontend::wait_key();
    }
    const pc::Screen* screen = nullptr;
    std::vector<Grid> screens;             // the screen before each key was read
    std::function<void(int)> before_wait;  // gets the number of waits so far
    int waits = 0;
};

// What the driver was last handed with set_sound, read where it lies.
struct HandedSound {
    machine::FarPtr block{};
    driver::SoundHeader header;
    std::vector<uint8_t> samples;
    bool in_program_image = false;
};

// The rate and timer value another program left the driver with.
constexpr uint16_t k_rate_before = 11025;
constexpr uint8_t k_timer_before = 37;

class VolumeMachine {
public:
    explicit VolumeMachine(int start_video_mode = 3) : machine(frontend, time, config_for(start_video_mode)) {
        frontend.screen = &machine.screen();
    }

    // engaged: the output is in use by another program for the whole run.
    void load_unit(int level, bool engaged, const std::string& state_dir = "") {
        soundunit::UnitOptions o;
        o.level = level;
        o.engaged = engaged;
        o.state_dir = state_dir;
        o.trace_file = trace_path();
        unit = std::make_unique<soundunit::SoundUnit>(machine, o);
        status().set_rate(k_rate_before);
        machine.memory().write8(machine::far_add(status_block(), driver::k_status_timer_value), k_timer_before);
    }

    int run(const std::vector<std::string>& args) { return pc::run_program(machine, volume::volume_main, args, &end); }

    // Keys typed while the program waits for them.
    void keys(std::initializer_list<int> list) {
        for (int k : list) frontend.type_on_wait_key(k);
    }
    void extended(int scan) { frontend.type_on_wait_extended(scan); }

    machine::FarPtr status_block() const { return machine::far_add(unit->entry_point(), 30); }
    driver::DriverStatus status() { return driver::DriverStatus(machine, status_block()); }

    std::vector<std::string> calls() const {
        std::istringstream in(folder.read_file("trace.txt"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Only while the program runs: its image is given back when it ends.
    HandedSound handed_sound() const {
        HandedSound s;
        std::vector<std::string> all = calls();
        for (const std::string& line : all) {
            unsigned seg = 0, off = 0;
            if (std::sscanf(line.c_str(), "set_sound %4X:%4X", &seg, &off) == 2)
                s.block = machine::FarPtr{uint16_t(seg), uint16_t(off)};
        }
        if (machine::is_null(s.block)) return s;
        uint8_t header_bytes[driver::k_sound_header_bytes];
        machine.memory().read_block(machine::linear(s.block), header_bytes, sizeof header_bytes);
        s.header = driver::sound_header_from_bytes(header_bytes);
        s.samples.resize(k_tone_samples_bytes);
        machine.memory().read_block(machine::linear(s.header.data), s.samples.data(), s.samples.size());
        uint32_t image = uint32_t(machine.program_image_segment()) * 16;
        auto inside = [&](machine::FarPtr p, uint32_t n) {
            return machine::linear(p) >= image && machine::linear(p) + n <= image + 0x10000;
        };
        s.in_program_image = machine.program_image_segment() != 0 && inside(s.block, driver::k_sound_header_bytes) &&
                             inside(s.header.data, k_tone_samples_bytes);
        return s;
    }

    // The set_sound line of the tone the program hands over.
    std::string set_sound_line() const {
        for (const std::string& line : calls())
            if (line.rfind("set_sound ", 0) == 0) return line;
        return "no set_sound";
    }

    support::TempFolder folder;
    WaitingFrontend frontend;
    support::ManualTime time;
    machine::Machine machine;
    pc::ProgramEnd end;  // of the last run
    std::unique_ptr<soundunit::SoundUnit> unit;

private:
    static pc::MachineConfig config_for(int mode) {
        pc::MachineConfig c;
        c.start_video_mode = mode;
        return c;
    }
    std::string trace_path() const { return folder.at("trace.txt").string(); }
};

}  // namespace volume_test
