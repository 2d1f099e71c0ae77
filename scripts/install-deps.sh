#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages a goal of the Makefile needs, only those
# missing, with apt's own progress shown:
#   scripts/install-deps.sh demo      # the host build: the programs and their tests
#   scripts/install-deps.sh dos       # the host build, and the DOS build with DOSBox
#   scripts/install-deps.sh web       # the DOS build, and the web site's Node packages and Chromium
#   scripts/install-deps.sh check     # everything CI runs (sanitizers, fuzzing, the package, the web site)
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
# The web site: Chromium for its browser tests; Node and npm from Debian
# unless the machine has them already (another Node package conflicts with
# Debian's npm). The npm packages themselves are pinned by web/package-lock.json.
web=(chromium)
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then web+=(nodejs npm); fi
# The compiler-rt of the default clang (libFuzzer), whatever its version on
# this release.
fuzz=(clang libclang-rt-dev)

packages=()
npm_packages=0
add() { packages+=("$@"); }
[ $# -gt 0 ] || set -- check
for goal in "$@"; do
  case "$goal" in
    deps | demo | build | try-install | install | asan | tsan | clean) add "${host[@]}" ;;
    dos | dos-demo) add "${host[@]}" "${dos[@]}" ;;
    web | web-demo | test) add "${host[@]}" "${dos[@]}" "${web[@]}"; npm_packages=1 ;;
    deb | package-check) add "${host[@]}" "${dos[@]}" "${deb[@]}" ;;
    fuzz) add "${host[@]}" "${fuzz[@]}" ;;
    picture) add "${host[@]}" "${picture[@]}" ;;
    check) add "${host[@]}" "${dos[@]}" "${deb[@]}" "${fuzz[@]}" "${web[@]}"; npm_packages=1 ;;
    *) echo "install-deps.sh: no such goal: $goal (demo, dos, web, deb, fuzz, picture or check)" >&2; exit 2 ;;
  esac
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing for '$*': ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The npm packages as the lock file pins them, again whenever it changed.
if [ "$npm_packages" -eq 1 ]; then
  web_dir="$(cd "$(dirname "$0")/../web" && pwd)"
  stamp="$web_dir/node_modules/.package-lock.json"
  if [ ! -e "$stamp" ] || [ "$web_dir/package-lock.json" -nt "$stamp" ]; then
    echo "Installing the web site's npm packages (npm ci in web/)"
    (cd "$web_dir" && npm ci --ignore-scripts --no-audit --no-fund)
  fi
fi
