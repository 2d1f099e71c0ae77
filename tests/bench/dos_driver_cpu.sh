#!/bin/sh
# The resident driver's share of a slow PC: DOSBox at a fixed 3000 cycles
# (about a slow 386), QUAVOX.COM loaded, PERFCK counting the turns of a
# busy loop with nothing playing and with a looped sound on 1 and 4 voices.
# Sounds: 8-bit mono at 22050 Hz (the prototype's figure), 16-bit mono at
# 22050 Hz (a demo sound's kind), 8-bit mono at 8000 Hz (VOLUME's tone).
# Both kinds of card. Needs make dos first; the argument is the host build's
# DOS folder.
#   tests/bench/dos_driver_cpu.sh [build/dos]
set -eu
dos=${1:-build/dos}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/d" "$work/home"
cp "$dos/bin/QUAVOX.COM" "$dos/test-programs/PERFCK.EXE" "$work/d/"
# One second of a tone, looped while measured: header (kind 1, flags,
# rate, length, data, aux, frames), then the samples.
python3 - "$work/d" <<'PY'
import math, struct, sys
def sound(name, rate, sixteen):
    n = rate
    if sixteen:
        data = b''.join(struct.pack('<h', int(12000 * math.sin(2 * math.pi * 440 * i / rate))) for i in range(n))
    else:
        data = bytes(128 + int(60 * math.sin(2 * math.pi * 440 * i / rate)) for i in range(n))
    header = struct.pack('<BBHIHHII', 1, 2 if sixteen else 0, rate, len(data), 20, 0, 0, n)
    open(sys.argv[1] + '/' + name, 'wb').write(header + data)
sound('M8K22.QV1', 22050, False)
sound('M16K22.QV1', 22050, True)
sound('M8K8.QV1', 8000, False)
PY
for card in sb16 sbpro2; do
  cat > "$work/conf" <<CONF
[sdl]
output=surface
[cpu]
core=normal
cycles=fixed 3000
[mixer]
nosound=false
rate=44100
blocksize=1024
[speaker]
pcspeaker=false
[sblaster]
sbtype=$card
[autoexec]
mount d "$work/d"
d:
QUAVOX.COM > OUT.TXT
PERFCK M8K22.QV1 1 >> OUT.TXT
PERFCK M8K22.QV1 4 >> OUT.TXT
PERFCK M16K22.QV1 1 >> OUT.TXT
PERFCK M16K22.QV1 4 >> OUT.TXT
PERFCK M8K8.QV1 1 >> OUT.TXT
exit
CONF
  HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=23 \
    dosbox -conf "$work/conf" -exit >/dev/null 2>&1
  echo "== $card"
  tr -d '\r' < "$work/d/OUT.TXT" | paste - /dev/null | sed -n '1,2p;3,$p' | cut -f1 | {
    read -r loaded; read -r said; echo "$said"
    for what in "8-bit 22050 Hz, 1 voice" "8-bit 22050 Hz, 4 voices" "16-bit 22050 Hz, 1 voice" \
                "16-bit 22050 Hz, 4 voices" "8-bit 8000 Hz (the tone), 1 voice"; do
      read -r line; echo "$what: $line"
    done
  }
done
