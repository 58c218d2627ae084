#!/usr/bin/env bash
# Installs what is missing, makes a release build and starts the game.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DYULE_TESTS=OFF -DYULE_BENCH=OFF >/dev/null
cmake --build build/release --target yuletrain
exec build/release/yuletrain
