#!/usr/bin/env bash
# Tries the installer on the demo distribution: drive A: holds the first demo
# diskette, C: is a fresh, empty hard disk, and install starts from A:.
#
#   scripts/try-install.sh [BUILD]               run install (BUILD defaults to build)
#   scripts/try-install.sh insert LABEL [BUILD]  put the diskette LABEL into drive A:
#
# Changing diskettes: when install asks
#     Please insert in drive A: diskette with label DISK2
#      . . . press <ENTER> when ready
# run, in a second terminal,
#     scripts/try-install.sh insert DISK2
# and then press Enter in the installer. Drive A: is a link to the folder
# named by the label, so the installer finds the other diskette in the
# drive, as on the real machine. Pressing Enter without changing leaves the
# first diskette in, and its files for the second are then not found.
set -euo pipefail

usage() {
  sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

insert=""
if [ "${1:-}" = "insert" ]; then
  [ $# -ge 2 ] || usage
  insert=$2
  shift 2
fi
[ $# -le 1 ] || usage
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

if [ -n "$insert" ]; then
  label=$(printf '%s' "$insert" | tr -d ' ' | tr '[:lower:]' '[:upper:]')
  if [ ! -d "$distribution/$label" ]; then
    echo "There is no diskette with label $label; the demo has:" $(cd "$distribution" && ls -d */ | tr -d /) >&2
    exit 1
  fi
  if [ ! -L "$work/A" ]; then
    echo "No installer has been started with scripts/try-install.sh yet ($work/A)." >&2
    exit 1
  fi
  ln -sfn "$distribution/$label" "$work/A"
  echo "Diskette $label is in drive A:. Press <ENTER> in the installer."
  exit 0
fi

if [ ! -x "$build/bin/install" ]; then
  echo "install is not built yet ($build/bin/install); run make try-install." >&2
  exit 1
fi

# A fresh hard disk every time, and the first diskette in drive A:.
rm -rf "$work"
mkdir -p "$work/C"
ln -sfn "$distribution/DISK1" "$work/A"

cat <<NOTE
Drive A: holds the first demo diskette; drive C: is the empty folder
  $work/C
When install asks for the diskette with label DISK2, run in another terminal:
  $0 insert DISK2${1:+ $build}
then press <ENTER> in the installer.

NOTE

# The installer plays nothing: no audio device is opened for it.
status=0
QUAVOX_DRIVE_A="$work/A" QUAVOX_DRIVE_C="$work/C" QUAVOX_DEFAULT_DRIVE=A QUAVOX_AUDIO=none \
  "$build/bin/install" || status=$?

cat <<NOTE

install ended with exit code $status. What it wrote to drive C: is in
  $work/C
To run listen on that disk as the PC would after a reboot (the driver is
loaded as C:'s CONFIG.SYS or AUTOEXEC.BAT says):
  QUAVOX_DRIVE_C="$work/C" QUAVOX_DEFAULT_DRIVE=C $build/bin/listen 'C:\\QUAVOX\\SOUNDS'
NOTE
exit $status
