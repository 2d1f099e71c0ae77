#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "pc/machine.h"
#include "support/test_machine.h"
#include "soundunit/sound_unit.h"

namespace unit_test {

using namespace driver;

// A folder of its own for a test, gone with it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quavox-unit-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Options with some fields changed: designated initializers would have to
// name every field to keep -Wextra quiet.
template <class Change>
soundunit::UnitOptions options_with(Change change) {
    soundunit::UnitOptions o;
    change(o);
    return o;
}

// Where tests put their sounds: free conventional memory, well away from
// the unit's own block.
constexpr machine::FarPtr k_sound_at{0x4000, 0x0000};
constexpr machine::FarPtr k_other_sound_at{0x6000, 0x0000};

// A machine with the unit loaded and found as a client finds it.
struct UnitMachine : support::TestMachine {
    std::unique_ptr<soundunit::SoundUnit> unit;
    DriverInfo info;

    explicit UnitMachine(const soundunit::UnitOptions& options = {}) { load(options); }

    void load(const soundunit::UnitOptions& options) {
        unit.reset();
        unit = std::make_unique<soundunit::SoundUnit>(machine, options);
        find_driver(machine, info);
    }

    DriverStatus status() { return DriverStatus(machine, info.status); }

    void call(int function, uint8_t al, uint8_t bl = 0, uint8_t bh = 0) {
        driver_call(machine, function, al, bl, bh);
    }

    // A sound block at `at`: the header, then the sample bytes. Length and
    // frames default to what the bytes hold.
    machine::FarPtr place_sound(machine::FarPtr at, uint8_t flags, uint16_t rate, const std::vector<uint8_t>& bytes,
                           int32_t frames = -1, int32_t length = -1) {
        int frame_bytes = ((flags & k_flag_stereo) ? 2 : 1) * ((flags & k_flag_16bit) ? 2 : 1);
        SoundHeader h;
        h.kind = k_sound_kind;
        h.flags = flags;
        h.rate = rate;
        h.length = length >= 0 ? length : int32_t(bytes.size());
        h.frames = frames >= 0 ? frames : int32_t(bytes.size()) / frame_bytes;
        h.data = machine::far_add(at, k_sound_header_bytes);
        write_sound_header(machine, at, h);
        machine.memory().write_block(machine::linear(h.data), bytes.data(), bytes.size());
        return at;
    }

    // As listen plays a sound: rate, timer, sound, start.
    void play(machine::FarPtr header, int repeat = k_repeat_once, int voice = 0) {
        uint16_t rate = read_sound_header(machine, header).rate;
        status().set_rate(rate);
        call(k_fn_set_timer, 45);
        driver_set_sound(machine, header);
        call(k_fn_start_voice, uint8_t(voice), uint8_t(repeat));
    }

    std::vector<int16_t> render(int frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        unit->render(out.data(), frames);
        return out;
    }

    // Renders a frame at a time until nothing plays; the frames it took,
    // stopping at `limit`.
    int frames_until_silent(int limit, std::vector<int16_t>* out = nullptr) {
        int frames = 0;
        while (status().playing() != 0 && frames < limit) {
            std::vector<int16_t> frame = render(1);
            if (out) out->insert(out->end(), frame.begin(), frame.end());
            ++frames;
        }
        return frames;
    }
};

// 16-bit little-endian sample bytes.
inline std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
        bytes.push_back(uint8_t(uint16_t(s) & 0xFF));
        bytes.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return bytes;
}

}  // namespace unit_test
