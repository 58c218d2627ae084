#!/usr/bin/env bash
# Installs what the Windows build needs (tools/setup.sh windows) and makes,
# in build/windows, what a Windows player downloads: yuletrain.exe, a zip
# with it, LICENSE and a read-me, and a per-user installer (NSIS).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh windows
# The pictures, sounds and glyphs are made by this machine's own tools.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DYULE_TESTS=OFF -DYULE_BENCH=OFF >/dev/null
cmake --build build/release --target embed make_pictures make_waves make_soundtrack make_glyph_atlas
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DYULE_TESTS=OFF \
  -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW.cmake -DYULE_HOST=win32 -DYULE_NATIVE_TOOLS="$PWD/build/release" >/dev/null
cmake --build build/windows --target yuletrain windows_packages
echo "Made in build/windows:"
(cd build/windows && ls -1 yuletrain.exe yuletrain-*-windows.zip yuletrain-*-setup.exe)
