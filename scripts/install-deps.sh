#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages a goal of the Makefile needs, only those
# missing, with apt's own progress shown:
#   scripts/install-deps.sh demo      # the host build: the programs and their tests
#   scripts/install-deps.sh dos       # the host build, and the DOS build with DOSBox
#   scripts/install-deps.sh check     # everything CI runs (sanitizers, fuzzing, the package)
# Several goals may be given; none means every one (check).
set -euo pipefail

host=(
  cmake g++ make pkg-config gzip
  libgtest-dev googletest libgmock-dev libbenchmark-dev
  libncurses-dev ncurses-term foot-terminfo kitty-terminfo
  libsdl2-dev libsndfile1-dev libsamplerate0-dev libcli11-dev
  libvterm-dev
  time
)
# The DOS executables (clang for real mode, lld, objcopy, libstdc++'s 32-bit
# headers), DOSBox, which the comparisons and dos-demo run them in, and
# mtools, which makes the demo diskettes' images.
dos=(clang lld llvm g++-multilib dosbox mtools)
# The package and what its checks read it with.
deb=(dpkg-dev lintian man-db groff-base mandoc)
# README's picture: listen in tmux, drawn with Pillow in a Debian font.
picture=(tmux python3-pil fonts-dejavu-core)
# The compiler-rt of the default clang (libFuzzer), whatever its version on
# this release.
fuzz=(clang libclang-rt-dev)

packages=()
add() { packages+=("$@"); }
[ $# -gt 0 ] || set -- check
for goal in "$@"; do
  case "$goal" in
    deps | demo | build | try-install | install | asan | tsan | clean) add "${host[@]}" ;;
    dos | test | dos-demo) add "${host[@]}" "${dos[@]}" ;;
    deb | package-check) add "${host[@]}" "${dos[@]}" "${deb[@]}" ;;
    fuzz) add "${host[@]}" "${fuzz[@]}" ;;
    picture) add "${host[@]}" "${picture[@]}" ;;
    check) add "${host[@]}" "${dos[@]}" "${deb[@]}" "${fuzz[@]}" ;;
    *) echo "install-deps.sh: no such goal: $goal (demo, dos, deb, fuzz, picture or check)" >&2; exit 2 ;;
  esac
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing for '$*': ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
