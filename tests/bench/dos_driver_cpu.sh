#!/bin/sh
# The resident driver's share of a slow PC: DOSBox at a fixed 3000 cycles
# (about a slow 386), QUAVOX.COM loaded, PERFCK counting the turns of a
# busy loop with nothing playing and with a looped sound on 1 and 4 voices.
# Sounds: 8-bit mono at 22050 Hz (the prototype's figure), 16-bit mono at
# 22050 Hz (a demo sound's kind), 8-bit mono at 8000 Hz (VOLUME's tone).
# Both kinds of card. Each case runs in a DOSBox of its own whose sound is
# kept: "gaps" is how long the sound fell silent while it played (a half
# the driver had no time to mix is silence), so a share without gaps is
# what the PC pays, and one with gaps is a ceiling. Needs make dos first.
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
# Milliseconds of silence between the first and the last sound heard, in
# 5 ms windows (16-bit stereo at 44100 Hz, the left side).
gaps() {
  python3 - "$1" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
left = struct.unpack('<%dh' % (len(b) // 2), b[:len(b) // 2 * 2])[0::2]
w = 220
peaks = [max(abs(x) for x in left[i:i + w]) for i in range(0, len(left) - w, w)]
loud = [i for i, p in enumerate(peaks) if p > 1000]
print(0 if not loud else 5 * sum(1 for p in peaks[loud[0]:loud[-1]] if p <= 1000))
PY
}
for card in sb16 sbpro2; do
  echo "== $card"
  for run in "M8K22.QV1 1:8-bit 22050 Hz, 1 voice" "M8K22.QV1 4:8-bit 22050 Hz, 4 voices" \
             "M16K22.QV1 1:16-bit 22050 Hz, 1 voice" "M16K22.QV1 4:16-bit 22050 Hz, 4 voices" \
             "M8K8.QV1 1:8-bit 8000 Hz (the tone), 1 voice"; do
    args=${run%%:*}
    what=${run#*:}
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
PERFCK $args >> OUT.TXT
exit
CONF
    rm -f "$work/heard.raw"
    HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/heard.raw" SDL_DISKAUDIODELAY=23 \
      dosbox -conf "$work/conf" -exit >/dev/null 2>&1
    if [ "$what" = "8-bit 22050 Hz, 1 voice" ]; then tr -d '\r' < "$work/d/OUT.TXT" | sed -n 2p; fi
    echo "$what: $(tr -d '\r' < "$work/d/OUT.TXT" | tail -n 1), gaps $(gaps "$work/heard.raw") ms"
  done
done
