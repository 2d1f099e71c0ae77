// The DOS directory search (functions 4Eh and 4Fh) over a folder of 1,000
// files: one find_first and every find_next, as a catalogue scan makes them.
#include <benchmark/benchmark.h>

#include "bench_machine.h"

namespace {

void BM_DirectorySearch1000(benchmark::State& state) {
    support::TestMachine t;
    support::TempFolder& c = t.mount_temp(2);
    machine::dos_select_drive(t.machine, 2);
    bench::write_numbered_sounds(c, 1000);
    int found = 0;
    for (auto _ : state) {
        machine::FindData dta;
        found = 0;
        for (int ok = machine::dos_find_first(t.machine, "C:\\*.QV?", 0, dta); ok; ok = machine::dos_find_next(t.machine, dta)) ++found;
        benchmark::DoNotOptimize(found);
    }
    state.counters["files"] = found;
    if (found != 1000) state.SkipWithError("the search did not find the 1,000 files");
}
BENCHMARK(BM_DirectorySearch1000)->Unit(benchmark::kMillisecond);

// A path through folders whose host names are not upper-case 8.3, from the
// drive's root, as a program names its current directory again and again;
// each folder holds 30 such names.
void BM_PathLookUpThroughLongNames(benchmark::State& state) {
    support::TestMachine t;
    support::TempFolder& c = t.mount_temp(2);
    std::string host;
    for (const char* folder : {"work", "build-bench", "samples", "my sounds"}) {
        for (int i = 0; i < 30; ++i) c.write_file(host + "other name " + std::to_string(i) + ".txt", "x");
        host += std::string(folder) + "/";
    }
    c.write_file(host + "bell.qv1", "bell");
    machine::FindData dta;
    if (!machine::dos_find_first(t.machine, "C:\\WORK\\B*.*", machine::k_attr_directory, dta)) state.SkipWithError("no folder");
    std::string path = std::string("C:\\WORK\\") + reinterpret_cast<const char*>(dta.name) + "\\SAMPLES\\my sounds\\BELL.QV1";
    size_t found = 0;
    for (auto _ : state) {
        found = t.machine.dos().host_path(path).size();
        benchmark::DoNotOptimize(found);
    }
    if (found == 0) state.SkipWithError("the path was not found");
}
BENCHMARK(BM_PathLookUpThroughLongNames)->Unit(benchmark::kMicrosecond);

}  // namespace
