#!/usr/bin/env bash
# Runs every fuzz target for a bounded time on a copy of its seed corpus, so
# the repository's seeds stay as they are. Fails when any target finds
# something; each finding is kept in the build folder's fuzz-findings/.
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
  echo "fuzz $name: ${seconds}s"
  if ! (cd "$work" && "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 -artifact_prefix="$findings/$name-" "$work/$name" >"$work/$name.log" 2>&1); then
    echo "fuzz $name found a failure (kept in $findings; rerun with $target FILE):"; tail -50 "$work/$name.log"
    status=1
  else
    grep -E '^#[0-9]+.*DONE|Done [0-9]+ runs' "$work/$name.log" | tail -1 || true
  fi
done
exit $status
