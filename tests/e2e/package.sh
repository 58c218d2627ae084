#!/usr/bin/env bash
# Builds the Debian package from a build tree, checks it with lintian (no
# error, no warning), checks what it puts where, and plays the packaged game
# end to end, started as the desktop menu starts it.
#   tests/e2e/package.sh <build dir>
# It leaves this machine as it was: the package is unpacked into a temporary
# root and played from there. In CI (CI=true) it is installed for real with
# apt, replacing any installed version, played, and removed again.
set -euo pipefail
build=${1:?usage: package.sh <build dir>}
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "package: FAILED: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --build "$build" --target yuletrain desktop_icons compressed_docs
(cd "$build" && cpack -G DEB) >"$work/cpack" 2>&1 || { cat "$work/cpack" >&2; fail "cpack"; }
deb=$(ls -t "$(cd "$build" && pwd)"/yuletrain_*.deb | head -n 1)
echo "package: $deb ($(stat -c %s "$deb") bytes)"

# Informational tags are left to the reader of `lintian -I`.
lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || {
  cat "$work/lintian" >&2
  fail "lintian"
}
grep -v 'running with root privileges is not recommended' "$work/lintian" || true
echo "lintian: no error, no warning"

files=(games/yuletrain share/applications/yuletrain.desktop share/man/man6/yuletrain.6.gz
       share/doc/yuletrain/copyright share/doc/yuletrain/changelog.gz)
for size in 16 32 48 256; do files+=("share/icons/hicolor/${size}x${size}/apps/yuletrain.png"); done

if [ "${CI:-}" = true ]; then
  sudo=()
  ((EUID == 0)) || sudo=(sudo)
  # One install at a time on this machine.
  exec 9>"${TMPDIR:-/tmp}/yuletrain-package.lock"
  flock 9
  apt() {
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=120 "$@" \
      >"$work/apt" 2>&1 || { cat "$work/apt" >&2; fail "apt-get $1"; }
  }
  apt install --reinstall "$deb"
  root=
  depends=$(dpkg-query -W -f='${Depends}' yuletrain)
else
  dpkg-deb -x "$deb" "$work/root"
  root=$work/root
  depends=$(dpkg-deb -f "$deb" Depends)
fi

for file in "${files[@]}"; do
  [ -f "$root/usr/$file" ] || fail "no /usr/$file"
done
[ -x "$root/usr/games/yuletrain" ] || fail "/usr/games/yuletrain is not a program"
[[ $depends == *libsdl2-2.0-0* ]] || fail "no SDL2 in the run-time dependencies: $depends"
[[ $depends != *libxmp* ]] || fail "libxmp in the run-time dependencies: $depends"
echo "files: ${#files[@]} in place; depends: $depends"

# The menu runs the entry's Exec line through the desktop's PATH, which holds
# /usr/games on Debian and Ubuntu.
command=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/yuletrain.desktop")
program=$(PATH="$root/usr/games:/usr/local/bin:/usr/bin:/bin" command -v "$command") ||
  fail "the menu's command \"$command\" is not in /usr/games"
if SDL_AUDIODRIVER=dummy python3 "$here/../../tools/x11/xvfb_run.py" \
     python3 "$here/play_test.py" "$program" >"$work/play" 2>&1; then
  echo "package: $program, started as the menu starts it, played end to end: PASSED"
else
  cat "$work/play" >&2
  fail "the packaged game's end-to-end test"
fi

if [ "${CI:-}" = true ]; then
  apt purge yuletrain
  for file in "${files[@]}"; do
    [ ! -e "/usr/$file" ] || fail "/usr/$file is still there after removal"
  done
  echo "package: removed, no file left"
fi
