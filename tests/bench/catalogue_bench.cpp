// listen's catalogue scan of 999 sound files, sort included: the list view
// reads directory entries only, the information view opens every file for
// its header.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_machine.h"
#include "listen/listen.h"

namespace {

using namespace listen;

using namespace driver;

void scan(benchmark::State& state, int16_t info_view) {
    bench::SoundMachine m;
    bench::write_numbered_sounds(m.c, 999);
    machine::screen_set_video_mode(m.t.machine, 3);
    Listen l(m.t.machine);
    DriverInfo info;
    if (!find_driver(m.t.machine, info)) {
        state.SkipWithError("no driver");
        return;
    }
    l.driver_status = info.status;
    l.info_view = info_view;
    std::snprintf(l.current_dir, sizeof l.current_dir, "C:\\");
    for (auto _ : state) {
        l.error_shown = 0;  // as the main loop leaves it before every command
        benchmark::DoNotOptimize(scan_directory(l, "C:\\"));
    }
    state.counters["files"] = l.file_count;
    if (l.file_count != 999) state.SkipWithError("the scan did not list the 999 files");
    free_catalogue(l, l.list_head);
}

void BM_ScanListView999(benchmark::State& state) { scan(state, 0); }
void BM_ScanInformationView999(benchmark::State& state) { scan(state, 1); }
BENCHMARK(BM_ScanListView999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanInformationView999)->Unit(benchmark::kMillisecond);

// The sort alone on 999 entries in reverse order, its worst case. A scan
// never meets it here (the directory search gives names in order, so the
// scan's sort ends after one pass), but another disk's order might.
void BM_SortCatalogue999Reversed(benchmark::State& state) {
    support::TestMachine t;
    Listen l(t.machine);
    SoundEntry* prev = nullptr;
    SoundEntry* head = nullptr;
    for (int i = 998; i >= 0; --i) {
        SoundEntry* e = allocate_entry(l);
        std::snprintf(e->name, sizeof e->name, "S%04d.QV1", i % 10000);
        e->size = 1000 + i;
        e->prev = prev;
        if (prev) prev->next = e;
        else head = e;
        prev = e;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Back to reverse order without moving records, as the sort leaves them.
        int i = 998;
        for (SoundEntry* e = head; e; e = e->next, --i) std::snprintf(e->name, sizeof e->name, "S%04d.QV1", i % 10000);
        state.ResumeTiming();
        benchmark::DoNotOptimize(sort_catalogue(head));
    }
    if (std::strcmp(head->name, "S0000.QV1") != 0) state.SkipWithError("not sorted");
    free_catalogue(l, head);
}
BENCHMARK(BM_SortCatalogue999Reversed)->Unit(benchmark::kMillisecond);

}  // namespace
