#!/usr/bin/env bash
# Installs whatever this machine is missing to build, play and test the game
# (Debian 12 or Ubuntu packages). Safe to run again: it installs nothing twice.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config file dpkg-dev
  libsdl2-dev libsdl2-ttf-dev libxmp-dev libfreetype-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool openbox x11-utils imagemagick sox python3
  xz-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

sudo=()
((EUID == 0)) || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
