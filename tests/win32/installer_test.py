#!/usr/bin/env python3
"""The Windows installer under Wine, as a player would use it, silently:

  installer_test.py <setup.exe> <wine prefix> <work folder>

Inside an X server, in the test run's prefix:
  1. the installer (/S) puts the program, its licence and read-me, the
     uninstaller, a Start-menu entry and an entry among the installed apps
     in place, for this user alone;
  2. the program starts from where it was installed; while it runs, the
     installer (/S) refuses to replace it with exit code 2; it ends on a
     close request with exit code 0, leaving its settings in
     %APPDATA%\\Yuletrain;
  3. the uninstaller (/S) removes everything it put there but the player's
     kept settings and score; with /REMOVEKEPT it removes those too, and
     nothing of the game is left.
"""

import glob
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "window"))
sys.path.insert(0, os.path.join(here, "..", "..", "tools", "x11"))
import xharness as x  # noqa: E402
from window_test import check  # noqa: E402
from session_test import WineGame  # noqa: E402

WINE = os.path.join(here, "..", "..", "tools", "wine", "wine.sh")
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Yuletrain"


def wine(prefix, *args, timeout=120):
    # Not a pipe: a Wine program that stays would hold it open.
    return subprocess.run([WINE, prefix, *args], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=timeout)


def user_folder(prefix):
    """The prefix's user profile on this side (C:\\users\\<name>)."""
    found = [p for p in glob.glob(os.path.join(prefix, "drive_c", "users", "*"))
             if os.path.isdir(os.path.join(p, "AppData"))]
    check(len(found) == 1, f"one user profile in the prefix, not {found}")
    return found[0]


class Places:
    def __init__(self, prefix):
        profile = user_folder(prefix)
        self.program_folder = os.path.join(profile, "AppData", "Local", "Programs", "Yuletrain")
        self.menu_entry = os.path.join(profile, "AppData", "Roaming", "Microsoft", "Windows",
                                       "Start Menu", "Programs", "Yuletrain.lnk")
        self.kept_folder = os.path.join(profile, "AppData", "Roaming", "Yuletrain")


def listed(prefix):
    return wine(prefix, "reg", "query", UNINSTALL_KEY).returncode == 0


def install(setup, prefix, places):
    result = wine(prefix, setup, "/S")
    check(result.returncode == 0, f"the installer ended with code {result.returncode}")
    names = sorted(os.listdir(places.program_folder))
    check(names == ["LICENSE.txt", "README.txt", "uninstall.exe", "yuletrain.exe"],
          f"installed files: {names}")
    check(os.path.isfile(places.menu_entry), "no Start-menu entry")
    check(listed(prefix), "not listed among the installed apps")
    date = wine(prefix, "reg", "query", UNINSTALL_KEY, "/v", "InstallDate")
    check(date.returncode == 0, "no install date in the installed apps' entry")


def uninstall(prefix, places, *options):
    # The uninstaller copies itself aside and returns at once; the copy does the work.
    result = wine(prefix, os.path.join(places.program_folder, "uninstall.exe"), "/S", *options)
    check(result.returncode == 0, f"the uninstaller ended with code {result.returncode}")
    x.wait_for("the program folder to go", lambda: not os.path.exists(places.program_folder), 60,
               interval=0.2)
    check(not os.path.exists(places.menu_entry), "the Start-menu entry is left")
    check(not listed(prefix), "still listed among the installed apps")


def play_installed(setup, prefix, places, workdir):
    program = os.path.join(places.program_folder, "yuletrain.exe")
    game = WineGame(program, prefix, os.path.join(workdir, "installed.raw"),
                    {"YULETRAIN_FRAMES": "2"})
    try:
        # The game running: a silent installer refuses to replace it, with code 2.
        before = os.stat(program).st_mtime_ns
        result = wine(prefix, setup, "/S")
        check(result.returncode == 2, f"the installer over a running game: code {result.returncode}")
        check(os.stat(program).st_mtime_ns == before, "the running game was replaced")
        check(game.process.poll() is None, "the game ended under the installer")
        # Nor does a silent uninstaller run in place (NSIS's _?=, which waits for
        # its own end instead of working from a copy) remove it: code 2 too.
        inside = "C:\\users\\%s\\AppData\\Local\\Programs\\Yuletrain" % os.path.basename(
            user_folder(prefix))
        result = wine(prefix, os.path.join(places.program_folder, "uninstall.exe"), "/S",
                      "_?=" + inside)
        check(result.returncode == 2, f"the uninstaller over a running game: code {result.returncode}")
        check(os.path.isfile(program), "the running game was removed")
        check(game.process.poll() is None, "the game ended under the uninstaller")
        x.request_close(game.window)
        code = x.wait_exit(game.process, 20)
        check(code == 0, f"the installed program ended with code {code} on a close request")
    finally:
        game.stop()
    check(os.path.isfile(os.path.join(places.kept_folder, "settings.ini")),
          "the installed program kept no settings")


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: installer_test.py <setup.exe> <wine prefix> <work folder>")
    setup, prefix, workdir = sys.argv[1:]
    os.makedirs(workdir, exist_ok=True)
    places = Places(prefix)
    manager = x.start_window_manager()
    try:
        install(setup, prefix, places)
        print("installed for this user: program, licence, read-me, uninstaller, "
              "Start-menu entry, listed among the installed apps")
        play_installed(setup, prefix, places, workdir)
        print("the installed program started, a silent installer refused to replace it and a "
              "silent uninstaller to remove it while it ran (code 2), and it kept its settings "
              "and ended with code 0")
        uninstall(prefix, places)
        check(os.path.isfile(os.path.join(places.kept_folder, "settings.ini")),
              "uninstalling removed the player's kept settings without being asked")
        print("uninstalled: everything gone but the player's kept settings")
        install(setup, prefix, places)
        uninstall(prefix, places, "/REMOVEKEPT")
        check(not os.path.exists(places.kept_folder), "the kept settings are left")
        print("uninstalled with /REMOVEKEPT: nothing of the game is left")
    finally:
        manager.terminate()


if __name__ == "__main__":
    main()
