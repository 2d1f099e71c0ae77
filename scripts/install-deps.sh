#!/usr/bin/env bash
# Installs the Debian packages the build and tests need, only those missing.
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  libgtest-dev googletest libgmock-dev libbenchmark-dev
  libncurses-dev ncurses-term foot-terminfo kitty-terminfo
  libsdl2-dev libsndfile1-dev libsamplerate0-dev libcli11-dev
  libvterm-dev
  # The compiler-rt of the default clang (sanitizers and libFuzzer), whatever
  # its version on this release.
  clang libclang-rt-dev
  dpkg-dev lintian man-db groff-base mandoc gzip
  lld llvm g++-multilib dosbox
  time
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
