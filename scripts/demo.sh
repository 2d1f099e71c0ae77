#!/usr/bin/env bash
# Runs listen on the demo sounds that the build generates.
set -euo pipefail
build=${1:-build}
sounds="$build/samples/sounds"
if [ ! -x "$build/bin/listen" ]; then
  echo "listen is not built yet ($build/bin/listen)" >&2
  exit 1
fi
exec "$build/bin/listen" "$sounds"
