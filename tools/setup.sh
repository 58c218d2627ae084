#!/usr/bin/env bash
# Installs what this machine is missing, with apt-get (Debian 12, Ubuntu 22.04
# or later), using sudo when not run as root:
#   tools/setup.sh play      to build and play the game (./play.sh)
#   tools/setup.sh package   that, and what makes the Debian package
#   tools/setup.sh site      what builds the game for a browser (./site.sh):
#                            emscripten
#   tools/setup.sh board     what builds and runs the score board's server
#                            (./board.sh): its libraries and SQLite
#   tools/setup.sh windows   what builds the game for Windows (./windows.sh):
#                            MinGW-w64 and its zlib, NSIS and zip; Wine to run it
#   tools/setup.sh test      all that, and every test tool (./test.sh), the
#                            board's PostgreSQL server and its load generator,
#                            browser build's compiler and headless Chromium,
#                            the Windows build's compiler, Wine and NSIS,
#                            and the npm packages pinned in package-lock.json
# Safe to run again: it asks dpkg once and installs nothing that is there.
set -euo pipefail
mode=${1:-play}

play=(cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-ttf-dev libfreetype-dev libharfbuzz-dev
      zlib1g-dev fonts-dejavu-core)
package=(dpkg-dev file)
site=(emscripten node-acorn)
# The posix thread model's compilers (std::thread); zlib built for them (a
# replay's link); GoogleTest's sources for the Windows unit tests come with
# libgtest-dev.
# The board's server: an HTTP server made for hostile clients, JSON, SQLite,
# PostgreSQL's client library and ICU for players' names.
board=(libmicrohttpd-dev nlohmann-json3-dev libsqlite3-dev libpq-dev libicu-dev)
windows=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
         libz-mingw-w64-dev wine wine64 nsis zip libgtest-dev)
# libxmp and libopenmpt: the two players the soundtrack player is measured against.
tests=(python3 clang-format libgtest-dev libgmock-dev libbenchmark-dev clang xvfb xauth xdotool
       openbox x11-utils imagemagick sox lintian xz-utils chromium libxmp-dev libopenmpt-dev
       postgresql postgresql-client sqlite3 wrk util-linux)
case $mode in
  play) wanted=("${play[@]}") ;;
  package) wanted=("${play[@]}" "${package[@]}") ;;
  site) wanted=("${play[@]}" "${site[@]}") ;;
  board) wanted=("${play[@]}" "${board[@]}") ;;
  windows) wanted=("${play[@]}" "${windows[@]}") ;;
  test) wanted=("${play[@]}" "${package[@]}" "${site[@]}" "${board[@]}" "${windows[@]}" "${tests[@]}") ;;
  *) echo "usage: tools/setup.sh play|package|site|board|windows|test" >&2; exit 2 ;;
esac

# Node may come from elsewhere than Debian (NodeSource bundles npm in its
# nodejs): only what is not there at all is asked of apt.
if [ "$mode" = test ] || [ "$mode" = site ]; then
  command -v node >/dev/null || wanted+=(nodejs)
  command -v npm >/dev/null || wanted+=(npm)
fi

installed=" $(dpkg-query -W -f='${db:Status-Status}:${Package} ' "${wanted[@]}" 2>/dev/null || true) "
missing=()
for p in "${wanted[@]}"; do
  [[ $installed == *" installed:$p "* ]] || missing+=("$p")
done

# The sanitizers and libFuzzer need clang's own runtime, packed apart from
# clang on some releases and inside it on others.
sanitizer_runtime_missing() {
  [ "$mode" = test ] || return 1
  command -v clang >/dev/null || return 0
  ! compgen -G "$(clang --print-runtime-dir)/libclang_rt.fuzzer*.a" >/dev/null
}
need_runtime=false
sanitizer_runtime_missing && need_runtime=true

log=$(mktemp)
trap 'rm -f "$log"' EXIT

# The browser tests' driver, exactly as locked;
# again only when the lock file changed since the last install.
npm_packages() {
  [ "$mode" = test ] || return 0
  local major
  major=$(node -p 'process.versions.node.split(".")[0]')
  if ((major < 18)); then
    echo "setup: the browser tests need Node 18 or later; this is $(node --version)" >&2
    exit 1
  fi
  cd "$(dirname "$0")/.."
  [ node_modules/.package-lock.json -nt package-lock.json ] && return 0
  echo "Installing the npm packages of package-lock.json"
  npm ci --no-audit --no-fund >>"$log" 2>&1 || { cat "$log" >&2; echo "setup: npm ci failed" >&2; exit 1; }
}

if ((${#missing[@]} == 0)) && ! $need_runtime; then
  npm_packages
  exit 0
fi

sudo=()
((EUID == 0)) || sudo=(sudo)
# apt's own chatter goes to the log, shown only when something fails.
apt() {
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300 "$@" \
    >>"$log" 2>&1 || { cat "$log" >&2; echo "setup: apt-get $1 failed" >&2; exit 1; }
}
listed=("${missing[@]}")
$need_runtime && listed+=("clang's sanitizer runtime")
echo "Installing: ${listed[*]}"
apt update
if $need_runtime; then
  # The runtime that matches the clang that is (or will be) installed.
  if command -v clang >/dev/null; then
    major=$(clang -dumpversion | cut -d. -f1)
  else
    major=$(apt-cache depends clang | sed -n 's/^ *Depends: clang-\([0-9]*\)$/\1/p' | head -n 1)
  fi
  if [ -n "$major" ] && apt-cache show "libclang-rt-$major-dev" >/dev/null 2>&1; then
    missing+=("libclang-rt-$major-dev")
  fi
fi
((${#missing[@]} > 0)) && apt install "${missing[@]}"
npm_packages
