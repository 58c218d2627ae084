#!/bin/sh
# The game's folders in layers, top to bottom:
#   main.cpp -> game (the shell) -> play, screens -> media -> model -> platform
# A folder includes its own headers and those of the layers below it, never
# one above. Run from the project's folder; lists every arrow running back up.
above_platform="game play screens media model"
above_model="game play screens media"
above_media="game play screens"
above_play_and_screens="game"
status=0
arrows_up() {
  folder=$1
  shift
  for above in "$@"; do
    if grep -rnE "#include *\"$above/" "$folder"; then status=1; fi
  done
}
arrows_up platform $above_platform
arrows_up model $above_model
arrows_up media $above_media
arrows_up play $above_play_and_screens
arrows_up screens $above_play_and_screens
# The board's server uses the game; the game never uses the server.
for folder in game play screens media model platform; do arrows_up "$folder" server; done
# Nor is the program itself included anywhere.
if grep -rnE '#include *"main\.cpp"' game play screens media model platform; then status=1; fi
[ $status -eq 0 ] && echo "every include runs down the layers"
exit $status
