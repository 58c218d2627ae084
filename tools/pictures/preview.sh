#!/bin/sh
# Draws the pictures and lays them out for a look: every picture at 4x, a
# sheet of the small sprites at 6x, and a mock game scene as the game
# composes it (keys left out), at 2x and in 4x close-ups beside the sprites.
#   tools/pictures/preview.sh <make_pictures> <out dir>
set -e
tool=$1
out=${2:-/tmp/yule-pictures}
mkdir -p "$out"
"$tool" "$out"
"$tool" --icon "$out/icon.bmp"
cd "$out"
for f in *.bmp; do convert "$f" -scale 400% "${f%.bmp}_4x.png"; done
convert icon.bmp -scale 800% icon_8x.png
sheet() { name=$1; shift; for f in "$@"; do convert "$f.bmp" -scale 600% "$f.6x.png"; done
  convert $(for f in "$@"; do echo "$f.6x.png"; done) -background gray50 -splice 12x0 +append "$name"; }
sheet sheet_santas.png santa_walk0 santa_walk1 santa_walk2 big_santa
sheet sheet_obstacles.png log snowman present sign_post insect
key() { convert "$1.bmp" -transparent "$2" "$1.key.png"; }
key santa_walk0 'rgb(32,156,0)'; key santa_walk1 'rgb(32,156,0)'; key santa_walk2 'rgb(32,156,0)'
key log 'rgb(0,24,64)'; key snowman 'rgb(0,0,0)'; key sign_post 'rgb(239,239,255)'
key insect 'rgb(0,0,0)'; key present 'rgb(0,0,0)'; key snow_strip 'rgb(255,0,0)'
key mountains 'rgb(255,0,0)'; key mountains_mirrored 'rgb(255,0,0)'
# Mountains at -300 and 350 (mirrored first, so both joins show across the
# two scenes), snow strips 734 apart, Santas in their three steps, obstacles.
scene() { name=$1 left=$2 right=$3
  convert -size 640x400 xc:black night_sky.bmp -geometry +0+0 -composite \
    "$left.key.png" -geometry -300+180 -composite "$right.key.png" -geometry +350+180 -composite \
    snow_strip.key.png -geometry -400+285 -composite snow_strip.key.png -geometry +334+285 -composite \
    santa_walk0.key.png -geometry +280+260 -composite santa_walk1.key.png -geometry +220+260 -composite \
    santa_walk2.key.png -geometry +160+260 -composite santa_walk0.key.png -geometry +100+240 -composite \
    santa_walk1.key.png -geometry +40+260 -composite \
    log.key.png -geometry +400+294 -composite snowman.key.png -geometry +470+264 -composite \
    sign_post.key.png -geometry +560+215 -composite insect.key.png -geometry +330+100 -composite \
    present.key.png -geometry +420+100 -composite "$name"
  convert "$name" -scale 200% "${name%.png}_2x.png"; }
scene scene.png mountains mountains_mirrored
scene scene_swapped.png mountains_mirrored mountains
# Close-ups of the scene at 4x: each sprite as drawn, then where it stands.
closeup() { name=$1 crop=$2; shift 2
  for f in "$@"; do convert "$f.key.png" -background gray40 -flatten "$f.flat.png"; done
  convert $(for f in "$@"; do echo "$f.flat.png"; done) -background gray50 -splice 4x0 +append -scale 400% strip.png
  convert scene.png -crop "$crop" +repage -scale 400% crop.png
  convert strip.png crop.png -background gray50 -splice 0x16 -append "$name"; rm strip.png crop.png; }
closeup scene_4x_santas.png 320x80+30+235 santa_walk0 santa_walk1 santa_walk2
closeup scene_4x_ground.png 240x120+380+205 log snowman sign_post
closeup scene_4x_sky.png 320x110+300+30 insect present
# The walk as an animation, 6 game frames a step.
convert -delay 10 -loop 0 -dispose background santa_walk0.bmp santa_walk1.bmp santa_walk2.bmp -scale 600% walk.gif
echo "pictures in $out"
