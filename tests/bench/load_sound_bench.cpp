// listen's load_sound: the whole file read into one DOS memory block through
// its 16 KB buffer, the header filled in. Run inside a program, so that the
// free memory is what listen finds: with 640 KB of conventional memory, DOS,
// the program's image and the sound unit leave about 540 KB, so a 600 KB
// file cannot be had and is refused ("Not enough memory"); the largest file
// that fits is timed instead, and the refusal beside it.
#include <benchmark/benchmark.h>

#include "bench_machine.h"
#include "listen/listen.h"

namespace {

using namespace listen;

using namespace driver;

benchmark::State* g_state = nullptr;
bool g_expect_refusal = false;

// The largest even file size whose image DOS can still give.
uint32_t largest_fitting_file(const machine::Machine& m) {
    uint32_t bytes = uint32_t(m.blocks().largest_free()) * 16;
    return bytes & ~1u;
}

int load_program(machine::Machine& machine, int, char** argv) {
    benchmark::State& state = *g_state;
    Listen l(machine);
    DriverInfo info;
    if (!find_driver(machine, info)) {
        state.SkipWithError("no driver");
        return 1;
    }
    l.driver_status = info.status;
    const char* path = argv[1];
    for (auto _ : state) {
        l.error_shown = 0;
        machine::FarPtr image = load_sound(l, path);
        benchmark::DoNotOptimize(image);
        if (machine::is_null(image) != g_expect_refusal) {
            state.SkipWithError(g_expect_refusal ? "the file was loaded" : "the file was not loaded");
            break;
        }
        if (!machine::is_null(image)) machine.blocks().release(image.seg);
    }
    return 0;
}

void run_load(benchmark::State& state, uint32_t file_bytes, bool expect_refusal) {
    bench::SoundMachine m;
    g_state = &state;
    g_expect_refusal = expect_refusal;
    m.c.write_file("BIG.QV1", bench::sound_file(22050, file_bytes - k_sound_header_bytes));
    pc::run_program(m.t.machine, load_program, {"C:\\BIG.QV1"});
    state.counters["file_bytes"] = file_bytes;
    if (!expect_refusal) state.SetBytesProcessed(int64_t(state.iterations()) * file_bytes);
}

// Probes, in a program of its own, how much a program can still have.
uint32_t g_probe = 0;
int probe_program(machine::Machine& machine, int, char**) {
    g_probe = largest_fitting_file(machine);
    return 0;
}

void BM_LoadSoundLargestFitting(benchmark::State& state) {
    uint32_t bytes = 0;
    {
        bench::SoundMachine probe;
        pc::run_program(probe.t.machine, probe_program, {});
        bytes = g_probe;
    }
    run_load(state, bytes, false);
}

void BM_LoadSound600KBRefused(benchmark::State& state) { run_load(state, 600 * 1024, true); }

BENCHMARK(BM_LoadSoundLargestFitting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSound600KBRefused)->Unit(benchmark::kMicrosecond);

}  // namespace
