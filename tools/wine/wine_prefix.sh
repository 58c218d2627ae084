#!/bin/sh
# The Wine prefix of one test run, and its server:
#   tools/wine/wine_prefix.sh start <prefix>   a fresh prefix, its server kept
#                                               running for the run's tests
#   tools/wine/wine_prefix.sh end <prefix>     ends that server (and with it
#                                               every program of the prefix)
# Wine's own programs that stay (the server, its services) write to
# <prefix>.log, never to the caller's output, which a test runner waits on.
set -eu
action=$1
prefix=$2
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
case $action in
  start)
    wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
    mkdir -p "$prefix"
    log="$prefix.log"
    wineserver -p >"$log" 2>&1 </dev/null
    exec "$(dirname "$0")/wine.sh" "$prefix" wineboot --init >>"$log" 2>&1 </dev/null
    ;;
  end)
    exec wineserver -k
    ;;
  *)
    echo "usage: wine_prefix.sh start|end <prefix>" >&2
    exit 2
    ;;
esac
