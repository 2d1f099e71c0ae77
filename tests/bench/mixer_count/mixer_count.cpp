// The unit's mixer as the resident driver's refill calls it, to be counted
// instruction by instruction (tests/bench/dos_mixer_count.sh builds it for
// a 386 as the DOS build compiles the core, and runs it under callgrind).
//   mixer_count VOICES SOUND_HZ SIXTEEN_BIT CARD_HZ EIGHT_BIT_CARD HALVES
// mixes HALVES halves of 256 frames at CARD_HZ, 8-bit (as a DSP 3 card
// plays) or 16-bit, of a one-second tone looped on VOICES voices.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "soundunit/core/layout.h"
#include "soundunit/core/mixer.h"

namespace {

uint8_t g_memory[machine::k_address_space_bytes];

class ArrayMemory final : public soundunit::UnitMemory {
public:
    uint8_t read8(uint32_t linear) const override { return g_memory[linear]; }
    void write8(uint32_t linear, uint8_t value) override { g_memory[linear] = value; }
    void read_block(uint32_t linear, uint8_t* out, uint32_t bytes) const override {
        std::memcpy(out, g_memory + linear, bytes);
    }
};

void put32(uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) g_memory[at + uint32_t(i)] = uint8_t(v >> (8 * i));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "mixer_count VOICES SOUND_HZ SIXTEEN_BIT CARD_HZ EIGHT_BIT_CARD HALVES\n");
        return 1;
    }
    const int voices = std::atoi(argv[1]);
    const auto rate = uint32_t(std::atoi(argv[2]));
    const bool sixteen = std::atoi(argv[3]) != 0;
    const auto card_hz = uint32_t(std::atoi(argv[4]));
    const bool eight_bit_card = std::atoi(argv[5]) != 0;
    const int halves = std::atoi(argv[6]);

    constexpr uint32_t k_header = 0x10000, k_data = 0x20000;
    const uint32_t sample_bytes = sixteen ? 2 : 1;
    g_memory[k_header + soundunit::k_header_flags] = sixteen ? soundunit::k_flag_16bit : 0;
    put32(k_header + soundunit::k_header_length, rate * sample_bytes);
    put32(k_header + soundunit::k_header_frames, rate);
    put32(k_header + soundunit::k_header_data, (k_data >> 4) << 16);  // offset 0, then the segment
    for (uint32_t i = 0; i < rate; ++i) {
        double x = std::sin(2 * M_PI * 440 * i / rate);
        if (sixteen) {
            auto v = uint16_t(int16_t(12000 * x));
            g_memory[k_data + 2 * i] = uint8_t(v);
            g_memory[k_data + 2 * i + 1] = uint8_t(v >> 8);
        } else {
            g_memory[k_data + i] = uint8_t(128 + int(60 * x));
        }
    }
    ArrayMemory memory;
    soundunit::Mixer mixer(memory, soundunit::k_max_voices);
    mixer.set_output_rate(card_hz);
    for (int v = 0; v < voices; ++v) mixer.start(v, machine::FarPtr{uint16_t(k_header >> 4), 0}, 255, rate);
    static uint8_t narrow[512];
    static int16_t wide[512];
    unsigned sum = 0;
    for (int h = 0; h < halves; ++h) {
        if (eight_bit_card) mixer.render_8bit(narrow, 256, soundunit::k_max_level);
        else mixer.render(wide, 256, soundunit::k_max_level);
        sum += narrow[h & 511] + uint16_t(wide[h & 511]);
    }
    std::printf("%u\n", sum);  // so that nothing is left out as unused
    return 0;
}
