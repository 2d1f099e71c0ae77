#!/usr/bin/env bash
# Tries the installer on the demo distribution: drive A: holds the first demo
# diskette, C: is a fresh, empty hard disk, and install starts from A:.
#
#   scripts/try-install.sh [BUILD]    run install (BUILD defaults to build)
#
# Changing diskettes: when install asks
#     Please insert in drive A: diskette with label DISK2
#      . . . press <ENTER> when ready
# press Ctrl-F4, which puts the next diskette into drive A: (and says which),
# then Enter. Drive A: is given every demo diskette in order; after the last,
# Ctrl-F4 puts the first back in.
set -euo pipefail

usage() {
  sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

[ $# -le 1 ] || usage
case "${1:-}" in -h|--help) usage ;; esac
build=${1:-build}

if ! build_dir=$(cd "$build" 2>/dev/null && pwd); then
  echo "No build folder $build; run make try-install." >&2
  exit 1
fi
distribution="$build_dir/samples/distribution"
work="$build_dir/try-install"

if [ ! -d "$distribution/DISK1" ]; then
  echo "The demo distribution is not built yet ($build/samples/distribution); run make try-install." >&2
  exit 1
fi
if [ ! -x "$build/bin/install" ]; then
  echo "install is not built yet ($build/bin/install); run make try-install." >&2
  exit 1
fi

# Every diskette of the demo, in order, for drive A:.
diskettes=""
for disk in "$distribution"/DISK*/; do
  diskettes="${diskettes:+$diskettes;}${disk%/}"
done

# A fresh hard disk every time.
rm -rf "$work"
mkdir -p "$work/C"

cat <<NOTE
Drive A: holds the first demo diskette; drive C: is the empty folder
  $work/C
When install asks for the diskette with label DISK2, press Ctrl-F4 to put
it in, then <ENTER>.

NOTE

# The installer plays nothing: no audio device is opened for it.
status=0
QUAVOX_DRIVE_A="$diskettes" QUAVOX_DRIVE_C="$work/C" QUAVOX_DEFAULT_DRIVE=A QUAVOX_AUDIO=none \
  "$build/bin/install" || status=$?

cat <<NOTE

install ended with exit code $status. What it wrote to drive C: is in
  $work/C
To run listen on that disk as the PC would after a reboot (the driver is
loaded as C:'s CONFIG.SYS or AUTOEXEC.BAT says):
  QUAVOX_DRIVE_C="$work/C" QUAVOX_DEFAULT_DRIVE=C $build/bin/listen 'C:\\QUAVOX\\SOUNDS'
NOTE
exit $status
