#!/usr/bin/env bash
# Runs every fuzz target for a bounded time on a copy of its seed corpus, so
# the repository's seeds stay as they are. Fails when any target finds
# something (undefined behaviour included); each finding is kept in the build
# folder's fuzz-findings/. A target's extra libFuzzer flags (-max_len ...) are
# in tests/fuzz/NAME.flags.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
seconds=${2:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings="$build/fuzz-findings"
mkdir -p "$findings"
status=0
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target"); name=${name#fuzz_}
  mkdir -p "$work/$name"
  seeds="$root/tests/fuzz/corpus/$name"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work/$name"/
  flags=()
  [ -f "$root/tests/fuzz/$name.flags" ] && read -r -a flags <"$root/tests/fuzz/$name.flags"
  echo "fuzz $name: ${seconds}s ${flags[*]}"
  if ! (cd "$work" && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$target" "${flags[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 -artifact_prefix="$findings/$name-" "$work/$name" >"$work/$name.log" 2>&1); then
    echo "fuzz $name found a failure (kept in $findings; rerun with $target FILE):"; tail -50 "$work/$name.log"
    status=1
  else
    # The rate, for comparing runs on the same machine: "fuzz NAME: N runs in S s (R/s)".
    sed -nE 's/^Done ([0-9]+) runs in ([0-9]+) second.*/\1 \2/p' "$work/$name.log" | tail -1 |
      while read -r runs secs; do echo "fuzz $name: $runs runs in $secs s ($((runs / (secs > 0 ? secs : 1)))/s)"; done
  fi
done
exit $status
