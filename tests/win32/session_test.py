#!/usr/bin/env python3
"""The Windows program under Wine, driven only from outside as on Linux:
xdotool for the mouse and keys, screenshots of the X server for what is
shown, and ALSA's file plugin (Wine plays through ALSA) for what is heard.

  session_test.py <yuletrain.exe> <wine prefix> <photograph> <work folder>

Inside an X server (tools/x11/xvfb_run.py), under openbox, in the Wine
prefix the test run made (the server kept running by its fixture):
  0. --version and an unknown option answer as on Linux;
  1. the window: caption, a 640 x 400 client area, its outer corner placed
     by the desktop's rule;
  2. the first title frame for a seed (YULETRAIN_FRAMES=2 holds it) equals,
     pixel for pixel, the one the Linux program's code draws (photograph
     --first-title); then the close box ends the program with exit code 0;
  3. a full session: the title and its music; a click outside the start
     area starts nothing; a click on the large Santa starts the game; the
     cursor on the front Santa makes it jump, and the jump is heard; left
     alone, "Game Over", the fade and the title again; Escape let go ends it
     with exit code 0;
  4. that game is kept: its replay beside its best score in %APPDATA%, which
     a second run --check-s to the same score and --watch-best shows under
     the replay's caption; the same file damaged is refused with code 2.
Waits are for what the screen shows or the audio file holds; the audio file
is bounded in size.
"""

import glob
import os
import resource
import shutil
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "window"))
sys.path.insert(0, os.path.join(here, "..", "..", "tools", "x11"))
sys.path.insert(0, os.path.join(here, "..", "e2e"))
sys.path.insert(0, os.path.join(here, "..", "..", "tools", "wine"))
import xharness as x  # noqa: E402
from window_test import check, CAPTION  # noqa: E402
import play_test as e2e  # noqa: E402
from wine_sound import asound_config  # noqa: E402

SEED = 20261224
WINE = os.path.join(here, "..", "..", "tools", "wine", "wine.sh")
# Every sound driver Wine may have: taken away, no device is left.
SOUND_DRIVERS = "winealsa.drv,winepulse.drv,wineoss.drv,winecoreaudio.drv"


def bound_files():
    limit = e2e.AUDIO_FILE_LIMIT
    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))


class WineGame(e2e.Game):
    """The program under Wine, with a home of its own whose ALSA settings
    send the sound to `audio_path`."""

    def __init__(self, program, prefix, audio_path, extra=None, args=(), caption=CAPTION):
        home = os.path.join(os.path.dirname(audio_path), "home-" + os.path.basename(audio_path))
        os.makedirs(home, exist_ok=True)
        with open(os.path.join(home, ".asoundrc"), "w") as f:
            f.write(asound_config(audio_path))
        env = dict(os.environ, HOME=home, YULETRAIN_SEED=str(SEED), **(extra or {}))
        self.audio_path = audio_path
        # What the program says goes to a file beside the sound, not to our
        # output: a Wine program it starts (explorer) stays, and would hold
        # a pipe open after the test.
        with open(audio_path + ".log", "w") as log:
            self.process = subprocess.Popen([WINE, prefix, program, *args], env=env, stdout=log,
                                            stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                            preexec_fn=bound_files)
        self.window = x.find_window(caption, process=self.process, timeout=60)
        x.wait_for("the frame's extents", lambda: x.frame_extents(self.window) != (0, 0, 0, 0), 10)
        self.cx, self.cy, _, _ = x.client_geometry(self.window)
        ox, oy = x.outer_corner(self.window)
        self.frame_left, self.frame_top = self.cx - ox, self.cy - oy


def check_window(game):
    name = x.window_name(game.window)
    check(name.startswith(CAPTION) and len(name) > len(CAPTION), f"caption {name!r}")
    _, _, width, height = x.client_geometry(game.window)
    check((width, height) == (640, 400), f"client area {width} x {height}, not 640 x 400")
    # The outer corner goes where the desktop's rule puts it; the frame
    # Windows reckons may differ from the window manager's by a few pixels.
    dw, dh = x.desktop_size()
    ox, oy = x.outer_corner(game.window)
    expected = ((dw - 640) >> 1, (dh - 400) >> 1)
    check(abs(ox - expected[0]) <= 8 and abs(oy - expected[1]) <= 32,
          f"outer corner at ({ox}, {oy}), not near {expected}")
    print(f"window: {name!r}, client 640 x 400, outer corner ({ox}, {oy})")


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    parts = data.split(maxsplit=4)
    check(parts[0] == b"P6", f"{path} is not a PPM")
    return parts[4][: 640 * 400 * 3]


def first_title_frame(program, prefix, photograph, workdir):
    expected_path = os.path.join(workdir, "first-title.ppm")
    subprocess.run([photograph, "--first-title", expected_path], check=True, timeout=60,
                   env=dict(os.environ, YULETRAIN_SEED=str(SEED), SDL_AUDIODRIVER="dummy"))
    expected = read_ppm(expected_path)
    game = WineGame(program, prefix, os.path.join(workdir, "first.raw"),
                    {"YULETRAIN_FRAMES": "2"})
    try:
        check_window(game)

        def client_pixels():
            shot = x.Screenshot()
            rows = []
            for yy in range(game.cy, game.cy + 400):
                start = (yy * shot.width + game.cx) * 3
                rows.append(shot.pixels[start: start + 640 * 3])
            return b"".join(rows), shot

        # The program stops on the first title frame: wait until it shows and holds.
        last = [None]

        def held():
            pixels, shot = client_pixels()
            same = pixels == last[0] and game.title_shown(shot)
            last[0] = pixels
            return pixels if same else None
        actual = x.wait_for("the first title frame to show and hold", held, 30, interval=0.25)
        differing = [i // 3 for i in range(0, len(expected), 3)
                     if actual[i: i + 3] != expected[i: i + 3]]
        if differing:
            with open(os.path.join(workdir, "wine-first-title.ppm"), "wb") as f:
                f.write(b"P6\n640 400\n255\n" + actual)
            xs = [i % 640 for i in differing]
            ys = [i // 640 for i in differing]
            check(False, f"{len(differing)} pixels of the first title frame differ from the "
                         f"Linux program's, within x {min(xs)}..{max(xs)}, y {min(ys)}..{max(ys)} "
                         f"(both pictures in {workdir})")
        print(f"the first title frame for seed {SEED} equals the Linux program's, "
              "all 640 x 400 pixels")

        code = e2e.click_close_box(game, 15)
        check(code == 0, f"exit code {code} after the close box")
        print("the close box: exit code 0")
    finally:
        game.stop()


def kept_folder(prefix):
    """%APPDATA%\\Yuletrain as Wine has it in the prefix (Wine sets
    %APPDATA% itself, whatever the environment says)."""
    found = glob.glob(os.path.join(prefix, "drive_c", "users", "*", "AppData", "Roaming"))
    check(len(found) == 1, f"the prefix's application data folders: {found}")
    return os.path.join(found[0], "Yuletrain")


def full_session(program, prefix, workdir):
    # The game played here is the only one kept.
    shutil.rmtree(kept_folder(prefix), ignore_errors=True)
    game = WineGame(program, prefix, os.path.join(workdir, "session.raw"))
    try:
        e2e.play_session(game)
    finally:
        game.stop()


def kept_game(program, prefix, workdir):
    folder = kept_folder(prefix)
    with open(os.path.join(folder, "best-score")) as f:
        best = int(f.read())
    check(best > 0, "the game played scored nothing, and no replay is kept for it")
    replay = os.path.join(folder, "best-game.ytrp")
    code, said = run(program, prefix, workdir, "--check", replay)
    check(code == 0 and f"score {best} frames " in said,
          f"--check of the kept game: code {code}, {said!r}")
    print(f"the game played is kept beside its best {best}, and a second run checks it: "
          f"{said.strip()}")

    watched = WineGame(program, prefix, os.path.join(workdir, "watch.raw"), args=["--watch-best"],
                       caption=f"{CAPTION}replay of a game of {best} points")
    try:
        watched.wait_screen("the replayed game", watched.game_shown)
        code = e2e.click_close_box(watched, 15)
        check(code == 0, f"exit code {code} after the close box while watching")
    finally:
        watched.stop()
    print("--watch-best shows it under the replay's caption; the close box: exit code 0")

    with open(replay, "rb") as f:
        data = f.read()
    with open(replay, "wb") as f:
        f.write(data[: len(data) // 2])
    code, said = run(program, prefix, workdir, "--watch-best")
    check(code == 2 and "the best game's replay is truncated" in said,
          f"--watch-best of a damaged replay: code {code}, {said!r}")
    print("the kept replay cut short: --watch-best refuses it with code 2")


def no_sound_device(program, prefix, workdir):
    """With Wine's sound drivers taken away there is no device at all: the
    game says so and plays silently, and ends as always."""
    audio = os.path.join(workdir, "silent.raw")
    game = WineGame(program, prefix, audio, {"YULE_WINE_OVERRIDES": SOUND_DRIVERS + "="})
    try:
        game.wait_screen("the title with no sound device", game.title_shown)
        code = e2e.click_close_box(game, 15)
    finally:
        game.stop()
    with open(audio + ".log") as f:
        said = f.read()
    check(code == 0 and "playing without sound" in said,
          f"no sound device: code {code}, {said!r}")
    print("no sound device: the game said so, played silently and ended with code 0")


def run(program, prefix, workdir, *args):
    """The program's exit code and what it said, run with no window."""
    with open(os.path.join(workdir, "options.log"), "w+") as out:
        code = subprocess.run([WINE, prefix, program, *args], stdout=out, stderr=out,
                              stdin=subprocess.DEVNULL, timeout=120).returncode
        out.seek(0)
        return code, out.read()


def options(program, prefix, workdir):
    """The command line as on Linux: --version answers with code 0, an
    option the game does not know gets the usage and code 2."""
    code, said = run(program, prefix, workdir, "--version")
    check(code == 0 and "yuletrain 1.0" in said, f"--version: code {code}, {said!r}")
    code, said = run(program, prefix, workdir, "--no-such-option")
    check(code == 2 and "usage: yuletrain" in said, f"an unknown option: code {code}, {said!r}")
    print("--version: code 0; an unknown option: the usage and code 2")


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: session_test.py <yuletrain.exe> <wine prefix> <photograph> <work folder>")
    program, prefix, photograph, workdir = sys.argv[1:]
    os.makedirs(workdir, exist_ok=True)
    manager = x.start_window_manager()
    try:
        options(program, prefix, workdir)
        no_sound_device(program, prefix, workdir)
        first_title_frame(program, prefix, photograph, workdir)
        full_session(program, prefix, workdir)
        kept_game(program, prefix, workdir)
    finally:
        manager.terminate()
    print("Windows program under Wine: passed")


if __name__ == "__main__":
    main()
