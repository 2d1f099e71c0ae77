#!/bin/sh
# Where the resident driver's time goes, without DOSBox: the unit's mixer
# compiled for a 386 as the DOS build compiles it (clang -march=i386 -Os,
# no frame pointer; 32-bit code, as the 16-bit build's with its prefixes)
# and counted under callgrind, as the card's refill calls it. Prints the
# instructions per output frame of each case (1000 halves less none) and
# each function's part of the count. DOSBox's fixed cycles count
# instructions, so at cycles=3000 a frame at 22050 Hz may take 136.
#   tests/bench/dos_mixer_count.sh
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clang++ --target=i386-linux-gnu -march=i386 -Os -fomit-frame-pointer -fno-exceptions -fno-rtti -std=c++20 \
  -I"$root" "$root/tests/bench/mixer_count/mixer_count.cpp" "$root/soundunit/core/mixer.cpp" \
  "$root/soundunit/core/sound_view.cpp" -o "$work/count" -lm
total() {
  valgrind --tool=callgrind --callgrind-out-file="$work/out" "$work/count" "$@" >/dev/null 2>&1
  callgrind_annotate "$work/out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
}
for run in "1 22050 0 22050 0:sb16, 8-bit 22050 Hz, 1 voice" "4 22050 0 22050 0:sb16, 8-bit 22050 Hz, 4 voices" \
           "1 22050 1 22050 0:sb16, 16-bit 22050 Hz, 1 voice" "4 22050 1 22050 0:sb16, 16-bit 22050 Hz, 4 voices" \
           "1 8000 0 8000 0:sb16, the tone (8-bit 8000 Hz)" \
           "1 22050 0 21739 1:sbpro2, 8-bit 22050 Hz, 1 voice" "4 22050 0 21739 1:sbpro2, 8-bit 22050 Hz, 4 voices" \
           "1 22050 1 21739 1:sbpro2, 16-bit 22050 Hz, 1 voice" "4 22050 1 21739 1:sbpro2, 16-bit 22050 Hz, 4 voices" \
           "1 8000 0 7936 1:sbpro2, the tone (8-bit 8000 Hz at 7936)"; do
  args=${run%%:*}
  what=${run#*:}
  none=$(total $args 0)
  many=$(total $args 1000)
  echo "$what: $(( (many - none) / 256000 )).$(( (many - none) % 256000 * 10 / 256000 )) instructions a frame"
  # Each function's own instructions a frame (the run of 1000 halves).
  callgrind_annotate "$work/out" | grep -E "soundunit::" | head -6 |
    sed -E 's/^ *([0-9,]+) \([^)]*\) +[^:]*:(soundunit::)?(\(anonymous namespace\)::)?([^(]*).*/\1 \4/' |
    awk '{ n = $1; gsub(",", "", n); $1 = ""; printf "    %5.1f%s\n", n / 256000, $0 }'
done
