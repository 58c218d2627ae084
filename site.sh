#!/usr/bin/env bash
# Installs what the browser's build needs (tools/setup.sh site), builds the
# game for a browser into build/release/site, and says how to try it.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh site
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DYULE_TESTS=OFF -DYULE_BENCH=OFF >/dev/null
cmake --build build/release --target site
echo "The site is in build/release/site. To try it here:"
echo "  python3 -m http.server --bind 127.0.0.1 8000 --directory build/release/site"
echo "then open http://127.0.0.1:8000/"
