#!/usr/bin/env bash
# Installs what building and playing need (tools/setup.sh play), makes a
# release build of the game alone and starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh play
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DYULE_TESTS=OFF -DYULE_BENCH=OFF >/dev/null
cmake --build build/release --target yuletrain
exec build/release/yuletrain
