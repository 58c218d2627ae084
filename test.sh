#!/usr/bin/env bash
# Installs what is missing (tools/setup.sh test), then builds and runs every
# test of the game:
#   1. the conventions: every C++ file as .clang-format lays it out
#      (tools/format --check), every test docs/HACKING.md names defined;
#   2. the build with warnings as errors and every ctest test (unit, audio,
#      window and end-to-end tests under Xvfb);
#   3. the browser build: the site, its unit tests in WebAssembly under Node,
#      and the game played in headless Chromium;
#   4. the Windows build (MinGW-w64): the program, the zip and the installer,
#      its unit tests and the game played under Wine;
#   5. the unit tests and the score board's under AddressSanitizer and
#      UndefinedBehaviorSanitizer;
#   6. the audio tests under ThreadSanitizer;
#   7. the fuzz targets, for FUZZ_SECONDS (20) each (the replay fuzzer from
#      the kept replays, once more with every mutation's sum made good);
#   8. the Debian package: lintian, its files, and the packaged game played
#      end to end (unpacked into a temporary root; installed, played and
#      removed with apt only when CI=true).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh test

# No sound card here or in CI: SDL's own drivers stand in for one.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# The sanitizer builds leave out a leak of the system's D-Bus library.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fuzz_seconds="${FUZZ_SECONDS:-20}"
stage_started=$SECONDS
stage() {
  printf '\n==== %s\n' "$*"
  stage_started=$SECONDS
}
stage_took() { echo "---- $((SECONDS - stage_started)) s"; }

stage "conventions: the C++ layout, the tests docs/HACKING.md names"
tools/format --check
tools/check_pinned_tests
stage_took

stage "build and test"
cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYULE_WERROR=ON -DYULE_BOARD=ON >/dev/null
cmake --build build/ci
ctest --test-dir build/ci --output-on-failure -j 2 -LE '^(web|browser|win32)$'
stage_took

stage "browser build: the site, its unit tests under Node, the game in headless Chromium"
cmake --build build/ci --target site
ctest --test-dir build/ci --output-on-failure -j 2 -L '^(web|browser)$' --no-tests=error
stage_took

stage "Windows build: the program and its packages, its unit tests and the game under Wine"
ctest --test-dir build/ci --output-on-failure -j 2 -L '^win32$' --no-tests=error
stage_took

stage "unit and board tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DYULE_WERROR=ON -DYULE_BENCH=OFF \
  -DYULE_BOARD=ON -DYULE_SANITIZE=address,undefined >/dev/null
cmake --build build/asan --target unit_tests core_tests web_text_tests board_tests yuletrain-board \
  scripted_player
ctest --test-dir build/asan --output-on-failure -j 2 -L '^(unit|board)$'
stage_took

stage "audio tests under ThreadSanitizer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DYULE_WERROR=ON -DYULE_BENCH=OFF \
  -DYULE_SANITIZE=thread >/dev/null
cmake --build build/tsan --target audio_tests
ctest --test-dir build/tsan --output-on-failure -L audio
stage_took

stage "fuzz targets, ${fuzz_seconds} s each"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DYULE_FUZZ=ON -DYULE_BENCH=OFF -DYULE_BOARD=ON >/dev/null
cmake --build build/fuzz --target fuzz_targets
# fuzz NAME TARGET [SEED...]: runs one fuzzer for the stage's time, on a
# corpus of its own that starts from the seeds alone each time.
fuzz() {
  name=$1 target=$2
  shift 2
  rm -rf "build/fuzz/$name.corpus" && mkdir "build/fuzz/$name.corpus"
  [ $# -eq 0 ] || cp "$@" "build/fuzz/$name.corpus/"
  # The fuzzer's own log is long; it is shown whole when it finds something.
  if "$target" -max_total_time="$fuzz_seconds" -print_final_stats=0 "build/fuzz/$name.corpus" \
    >"build/fuzz/$name.log" 2>&1
  then
    runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 runs in \2 s/p' "build/fuzz/$name.log")
    echo "-- $name: ${runs:-ran}, nothing found"
  else
    cat "build/fuzz/$name.log"
    echo "-- $name: FAILED; the input that shows it is saved in $(pwd)" >&2
    exit 1
  fi
}
for target in build/fuzz/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  case $target in
    */fuzz_replay) fuzz fuzz_replay "$target" tests/replays/*.ytrp ;;
    *) fuzz "$(basename "$target")" "$target" ;;
  esac
done
# The replay fuzzer again with every mutation's sum made good: past the sum
# to the runs, the frame counts and the game.
YULE_FIX_SUM=1 fuzz fuzz_replay_summed build/fuzz/tests/fuzz/fuzz_replay tests/replays/*.ytrp
stage_took

stage "Debian package: lintian, files, played end to end"
tests/e2e/package.sh build/ci
stage_took

printf '\n==== all stages passed in %d min %d s\n' $((SECONDS / 60)) $((SECONDS % 60))
