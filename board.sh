#!/usr/bin/env bash
# Installs what the score board needs (tools/setup.sh board), builds it and
# starts it on 127.0.0.1:8787 with its SQLite file in the data folder
# (~/.local/share/yuletrain/board.sqlite); where the site has been built
# (./site.sh, into build/release/site), it serves the page too, at the same origin. Arguments go to
# yuletrain-board: ./board.sh --listen 127.0.0.1:9000 --database postgresql://...
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh board
cmake -S . -B build/board -G Ninja -DCMAKE_BUILD_TYPE=Release -DYULE_BOARD=ON -DYULE_TESTS=OFF \
  -DYULE_BENCH=OFF >/dev/null
cmake --build build/board --target yuletrain-board
args=(--listen 127.0.0.1:8787)
site=build/release/site
[ -f "$site/index.html" ] && args+=(--site "$site")
exec build/board/server/yuletrain-board "${args[@]}" "$@"
