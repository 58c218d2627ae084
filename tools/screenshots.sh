#!/usr/bin/env bash
# Photographs the game for the README:
#   tools/screenshots.sh [build dir]     (default: build/ci, which ./test.sh makes)
# writes docs/title.png (the title screen), docs/play.png (a Santa in the air
# over a game), docs/game-over.png ("Game Over" as the fade begins) and
# docs/card.png (the title for link cards, 1200 x 630, the shape they take).
# The player is scripted frame by frame and the generator gets a fixed seed,
# so the same commit always makes the same pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/ci}
[ -f "$build/CMakeCache.txt" ] || { echo "no build tree at $build: run ./test.sh first" >&2; exit 1; }
cmake --build "$build" --target photograph >/dev/null
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
YULETRAIN_SEED=20261224 SDL_AUDIODRIVER=dummy "$build/tools/photograph" "$shots"
mkdir -p docs
for name in title play game-over; do
  # No time stamps in the file, so that the same picture gives the same bytes.
  convert "$shots/$name.ppm" -strip -define png:exclude-chunks=date,time "docs/$name.png"
  echo "wrote docs/$name.png"
done
YULETRAIN_SEED=20261224 SDL_AUDIODRIVER=dummy "$build/tools/photograph" --card "$shots/card.ppm"
# The title and the large Santa, without the line of small print below them,
# each 8 pixels made 15 (the nearest, no blur).
convert "$shots/card.ppm" -crop 640x336+0+0 +repage -filter point -resize 1200x630 -strip \
  -define png:exclude-chunks=date,time docs/card.png
echo "wrote docs/card.png"
