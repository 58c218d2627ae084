#!/bin/sh
# The two options about the best score, from outside, with no display (so a
# run that went on to open the game would fail its checks):
#   best_options.sh <yuletrain>
set -eu
game=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
unset DISPLAY WAYLAND_DISPLAY
export XDG_DATA_HOME="$data"
kept="$data/yuletrain/best-score"
fail() { echo "best options: FAILED: $*" >&2; exit 1; }

help=$("$game" --help) || fail "--help ended with $?"
case $help in *"$kept"*) ;; *) fail "--help does not say $kept: $help" ;; esac

mkdir -p "$data/yuletrain"
echo 2130 >"$kept"
said=$("$game" --reset-best) || fail "--reset-best ended with $?"
[ ! -e "$kept" ] || fail "--reset-best left $kept"
case $said in *"$kept"*) ;; *) fail "--reset-best said: $said" ;; esac
"$game" --reset-best >/dev/null || fail "--reset-best with nothing kept ended with $?"

# What cannot be removed is told, with exit code 1.
mkdir "$kept"
if "$game" --reset-best >/dev/null 2>"$data/err"; then fail "--reset-best did not fail"; fi
grep -q "$kept" "$data/err" || fail "--reset-best failed without saying why: $(cat "$data/err")"
echo "best options: --help tells $kept; --reset-best clears it, and says when it cannot"
