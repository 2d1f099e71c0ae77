#!/usr/bin/env bash
# One run of every figure in docs/PERFORMANCE.md: a Release build of its
# own, the micro-benchmarks (five repetitions, medians), then listen and the
# peers in pseudo-terminals (three runs each, in turns).
#   tests/bench/run_all.sh [BUILD_DIR]     (default: build-bench)
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$src/build-bench}
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"${JOBS:-4}" --target quavox_benchmarks listen_program volume_program terminal_floor demo_sounds >/dev/null
echo "nproc: $(nproc)"
grep -m1 'model name' /proc/cpuinfo
echo "before: $(uptime)"
"$build/bin/quavox_benchmarks" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
echo "between: $(uptime)"
python3 "$src/tests/bench/measure_peers.py" --build "$build" --runs 3
echo "after: $(uptime)"
