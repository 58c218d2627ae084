#!/bin/sh
# Runs a Windows program under Wine, in the prefix given first (made on first
# use), quietly and without offering to install Wine's .NET or HTML engines:
#   tools/wine/wine.sh <prefix> <program.exe> [arguments...]
# YULE_WINE_OVERRIDES adds overrides of its own (drivers=, to take them away).
set -eu
prefix=$1
shift
mkdir -p "$prefix"
export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml=${YULE_WINE_OVERRIDES:+;$YULE_WINE_OVERRIDES}"
exec wine "$@"
