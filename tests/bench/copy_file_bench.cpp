// The installer's copy_file of a 1 MB file from A: to C:, beside the host's
// own cp of the same file. cp runs as a process, so its time holds a process
// start; BM_ProcessStart times that start alone (the same spawn of `true`),
// so that cp's copying can be told apart from it. Each copy goes to a file
// that does not exist yet, as on a fresh installation: the old one is
// removed with the clock stopped (writing over a file just written makes
// ext4 wait for its write-back, which would time the disk, not the copy).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>

#include "bench_machine.h"
#include "install/install.h"

extern char** environ;

namespace {

using namespace install;

constexpr uint32_t k_file_bytes = 1024 * 1024;

std::string file_of(uint32_t bytes) {
    std::string data(bytes, '\0');
    for (uint32_t i = 0; i < bytes; ++i) data[i] = char((i * 131u) >> 3);
    return data;
}

void BM_CopyFile1MB(benchmark::State& state) {
    support::TestMachine t;
    support::TempFolder& a = t.mount_temp(0);
    support::TempFolder& c = t.mount_temp(2);
    a.write_file("BIG.DAT", file_of(k_file_bytes));
    c.make_folder("QUAVOX");
    machine::Machine& m = t.machine;
    machine::dos_select_drive(m, 2);
    machine::dos_change_directory(m, "\\QUAVOX");
    Install in(m);
    in.state.copy_buffer = static_cast<char*>(m.heap().malloc(k_copy_buffer_bytes));
    in.state.start_drive = 0;
    std::strcpy(in.state.dest_path, "C:\\QUAVOX");
    in.state.dest_drive = 2;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(c.at("QUAVOX/BIG.DAT"));
        state.ResumeTiming();
        copy_file(in, "\\BIG.DAT", in.state.dest_dir);
    }
    if (c.read_file("QUAVOX/BIG.DAT").size() != k_file_bytes || !t.frontend.output.empty())
        state.SkipWithError(("the copy did not arrive whole: " + t.frontend.output).c_str());
    m.heap().free(in.state.copy_buffer);
    state.SetBytesProcessed(int64_t(state.iterations()) * k_file_bytes);
}
BENCHMARK(BM_CopyFile1MB)->Unit(benchmark::kMillisecond);

int spawn_and_wait(const char* const argv[]) {
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_HostCp1MB(benchmark::State& state) {
    support::TempFolder a, c;
    a.write_file("BIG.DAT", file_of(k_file_bytes));
    std::string from = a.at("BIG.DAT").string(), to = c.at("BIG.DAT").string();
    const char* argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(to);
        state.ResumeTiming();
        if (spawn_and_wait(argv) != 0) {
            state.SkipWithError("cp failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * k_file_bytes);
}
BENCHMARK(BM_HostCp1MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProcessStart(benchmark::State& state) {
    const char* argv[] = {"true", nullptr};
    for (auto _ : state) {
        if (spawn_and_wait(argv) != 0) {
            state.SkipWithError("true failed");
            break;
        }
    }
}
BENCHMARK(BM_ProcessStart)->Unit(benchmark::kMillisecond)->UseRealTime();

// copy_file on the wall clock too, for a like-for-like comparison with cp.
void BM_CopyFile1MBRealTime(benchmark::State& state) { BM_CopyFile1MB(state); }
BENCHMARK(BM_CopyFile1MBRealTime)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
