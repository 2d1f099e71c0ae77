// The DOS directory search (functions 4Eh and 4Fh) over a folder of 1,000
// files: one find_first and every find_next, as a catalogue scan makes them.
#include <benchmark/benchmark.h>

#include "bench_machine.h"

namespace {

void BM_DirectorySearch1000(benchmark::State& state) {
    support::TestMachine t;
    support::TempFolder& c = t.mount_temp(2);
    t.machine.dos.select_drive(2);
    bench::write_numbered_sounds(c, 1000);
    int found = 0;
    for (auto _ : state) {
        pc::FindData dta;
        found = 0;
        for (int ok = t.machine.dos.find_first("C:\\*.QV?", 0, dta); ok; ok = t.machine.dos.find_next(dta)) ++found;
        benchmark::DoNotOptimize(found);
    }
    state.counters["files"] = found;
    if (found != 1000) state.SkipWithError("the search did not find the 1,000 files");
}
BENCHMARK(BM_DirectorySearch1000)->Unit(benchmark::kMillisecond);

}  // namespace
