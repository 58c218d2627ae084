#!/usr/bin/env bash
# Builds the Debian package from a build tree, installs it on this machine,
# checks what it put where, and plays the installed game end to end.
#   tests/e2e/package.sh <build dir>
set -euo pipefail
build=${1:?usage: package.sh <build dir>}
here=$(cd "$(dirname "$0")" && pwd)

cmake --build "$build" --target yuletrain desktop_icons
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$(cd "$build" && pwd)"/yuletrain_*.deb | head -n 1)
echo "package: $deb"

sudo=()
((EUID == 0)) || sudo=(sudo)
# One install and play at a time on this machine.
exec 9>"${TMPDIR:-/tmp}/yuletrain-package.lock"
flock 9

fail() { echo "package: FAILED: $*" >&2; exit 1; }

DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --reinstall \
  -o DPkg::Lock::Timeout=120 "$deb" >/dev/null || fail "the package did not install"

program=/usr/bin/yuletrain
[ -x "$program" ] || fail "no $program"
[ -f /usr/share/applications/yuletrain.desktop ] || fail "no desktop entry"
grep -q '^Exec=yuletrain$' /usr/share/applications/yuletrain.desktop || fail "desktop entry's Exec"
for size in 16 32 48 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/yuletrain.png
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
done
depends=$(dpkg-query -W -f='${Depends}' yuletrain)
[[ $depends == *libsdl2-2.0-0* ]] || fail "no SDL2 in the run-time dependencies: $depends"
echo "installed: $program, desktop entry, icons; depends: $depends"

if SDL_AUDIODRIVER=dummy python3 "$here/../window/xvfb_run.py" \
     python3 "$here/play_test.py" "$program"; then
  echo "package: installed game played end to end: PASSED"
else
  fail "the installed game's end-to-end test"
fi
