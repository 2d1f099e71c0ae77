// The sound unit's mixer with 1 to 4 voices sounding, 44.1 kHz stereo
// output in blocks of 1,024 frames, as the audio outputs ask for it. The
// figure that matters is core_pct: percent of one core per second of output.
#include <benchmark/benchmark.h>

#include <time.h>

#include <vector>

#include "bench_machine.h"
#include "soundunit/core/mixer.h"
#include "soundunit/pc_memory.h"

namespace {

using namespace driver;

constexpr int k_block_frames = 1024;

// Puts a looped sound's file image at a segment and gives its far address.
machine::FarPtr place_sound(pc::Memory& memory, uint16_t segment, uint16_t rate, uint32_t data_bytes, uint8_t flags) {
    std::string bytes = bench::sound_file(rate, data_bytes, flags);
    machine::FarPtr image{segment, 0};
    memory.write_block(machine::linear(image), bytes.data(), bytes.size());
    uint8_t header_bytes[k_sound_header_bytes];
    memory.read_block(machine::linear(image), header_bytes, sizeof header_bytes);
    SoundHeader h = sound_header_from_bytes(header_bytes);
    h.data = machine::far_add(image, k_sound_header_bytes);
    if (flags & k_flag_16bit) h.frames /= 2;
    sound_header_to_bytes(h, header_bytes);
    memory.write_block(machine::linear(image), header_bytes, sizeof header_bytes);
    return image;
}

double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Times the loop's CPU itself, so that the figure is a plain percentage:
// CPU seconds per second of output, times 100.
class CorePercent {
public:
    explicit CorePercent(benchmark::State& state) : state_(state), start_(thread_cpu_seconds()) {}
    ~CorePercent() {
        double cpu = thread_cpu_seconds() - start_;
        double output_seconds = double(state_.iterations()) * k_block_frames / soundunit::k_output_rate_hz;
        if (output_seconds > 0) state_.counters["core_pct"] = 100.0 * cpu / output_seconds;
    }
    CorePercent(const CorePercent&) = delete;
    CorePercent& operator=(const CorePercent&) = delete;

private:
    benchmark::State& state_;
    double start_;
};

// The mixer alone: `voices` looped sounds of one kind, each started on a
// voice of its own, mixed a block at a time.
void mix_voices(benchmark::State& state, uint16_t rate_hz, uint8_t flags) {
    int voices = int(state.range(0));
    auto memory = std::make_unique<pc::Memory>();
    soundunit::PcUnitMemory view(*memory);
    soundunit::Mixer mixer(view, 4);
    for (int v = 0; v < voices; ++v) {
        machine::FarPtr s = place_sound(*memory, uint16_t(0x2000 + v * 0x1000), rate_hz, 60000, flags);
        mixer.start(v, s, soundunit::k_repeat_forever, rate_hz);
    }
    std::vector<int16_t> out(size_t(k_block_frames) * 2);
    CorePercent core(state);
    for (auto _ : state) {
        mixer.render(out.data(), k_block_frames, 100);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = voices;
}

// 8-bit mono sounds at 22,050 Hz, the demo sounds' kind.
void BM_Mixer(benchmark::State& state) { mix_voices(state, 22050, 0); }
BENCHMARK(BM_Mixer)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The same with 16-bit sounds at 44,100 Hz: a new source frame for every
// output frame, the most work per voice.
void BM_Mixer16Bit44k(benchmark::State& state) { mix_voices(state, 44100, k_flag_16bit); }
BENCHMARK(BM_Mixer16Bit44k)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

// The whole unit as an output thread calls it (its lock and the status
// block kept up to date), four voices started through interrupt 65h.
void BM_SoundUnitRenderFourVoices(benchmark::State& state) {
    bench::SoundMachine m;
    machine::Machine& machine = m.t.machine;
    // The timer for 22,050 Hz, as listen sets it: the rate word, then the value.
    DriverInfo info;
    find_driver(machine, info);
    DriverStatus(machine, info.status).set_rate(22050);
    driver_call(machine, k_fn_set_timer, 23, 0, 0);
    for (int v = 0; v < 4; ++v) {
        machine::FarPtr s = place_sound(machine.memory(), uint16_t(0x2000 + v * 0x1000), 22050, 60000, 0);
        driver_set_sound(machine, s);
        driver_call(machine, k_fn_start_voice, uint8_t(v), k_repeat_looped, 0);
    }
    std::vector<int16_t> out(size_t(k_block_frames) * 2);
    CorePercent core(state);
    for (auto _ : state) {
        m.unit.render(out.data(), k_block_frames);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SoundUnitRenderFourVoices)->Unit(benchmark::kMicrosecond);

}  // namespace
