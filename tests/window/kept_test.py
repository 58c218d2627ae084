#!/usr/bin/env python3
"""The files the game keeps, on a hostile or unlucky desktop, in a real
window.

  kept_test.py slow-disk <yuletrain> <held_sync.so>   (inside an X server)
      a disk that holds every sync until the test lets it go: M saves the
      settings while the picture goes on moving; a SIGTERM then waits for
      the save (past the grace a stuck display gets), which ends whole, with
      the file's own comment and unknown key kept and no temporary file.
  kept_test.py box-signal <yuletrain>                 (inside an X server)
      SIGTERM while the box of a failed start is shown: the box goes, and
      the game exits 1 with the box's words.
  kept_test.py hostile-start <yuletrain>              (1024 x 768 screen)
      a FIFO as the settings file, standard output and error closed at
      launch, and --scale 8: each opens its window, ends on Escape with code
      0, and says what it did.
"""

import atexit
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "x11"))
import xharness as x  # noqa: E402
from desktop_test import Game, check, read, settings_file  # noqa: E402

SETTINGS = "# my own note\nscale = 1\ndisplay = window\nmute = no\nvolume = 11\n"


def work_folder():
    folder = tempfile.mkdtemp(prefix="yuletrain-kept-")
    atexit.register(shutil.rmtree, folder, True)
    return folder


def with_settings(env, text):
    path = settings_file(env)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    return path


def picture(game):
    return x.WindowImage(game.window, 640, 400, step=8).pixels


def muted_with_save_held(program, env, folder):
    """A game started and muted, its settings' save held by the disk."""
    game = Game(program, env=env)
    try:
        x.focus(game.window)
        x.hold_key("m")
        x.wait_for("a save held by the disk",
                   lambda: any(n.startswith("settings.ini.") for n in os.listdir(folder)), 10)
    except BaseException:
        game.stop()
        raise
    return game


def test_slow_disk(program, held_sync):
    work = work_folder()
    release = os.path.join(work, "release")
    env = x.clean_environment({"LD_PRELOAD": held_sync, "YULE_SYNC_RELEASE": release,
                               "XDG_DATA_HOME": os.path.join(work, "data")})
    path = with_settings(env, SETTINGS)
    folder = os.path.dirname(path)
    game = muted_with_save_held(program, env, folder)
    try:
        first = picture(game)
        x.wait_for("the picture moving while the disk holds the save",
                   lambda: picture(game) != first, 10)
        game.process.send_signal(signal.SIGTERM)
        # A display that does not answer is given 1.5 s; a save that has
        # begun is given more.
        check(x.wait_exit(game.process, 3) is None, "the game ended before its save did")
        open(release, "w").close()
        code = x.wait_exit(game.process, 20)
        err = game.process.stderr.read()
        check(code == 0, f"exit code {code}, stderr {err!r}")
        check(err == "", f"stderr {err!r}")
        check(read(path) == SETTINGS.replace("mute = no", "mute = yes"),
              f"settings written as {read(path)!r}")
        check(os.listdir(folder) == ["settings.ini"], f"left behind: {os.listdir(folder)}")
        print("M with the disk holding its sync: the picture went on; SIGTERM waited for the "
              "save, which kept the file's own lines")
    finally:
        open(release, "w").close()
        game.stop()

    # Escape while the disk holds a save past its bound: the save is dropped,
    # as after SIGTERM, and the code says so as it does there.
    os.remove(release)
    game = muted_with_save_held(program, env, folder)
    try:
        x.hold_key("Escape")
        code = x.wait_exit(game.process, 30)
        err = game.process.stderr.read()
        check(code == 1 and "did not finish" in err, f"exit code {code}, stderr {err!r}")
        check(os.listdir(folder) == ["settings.ini"], f"left behind: {os.listdir(folder)}")
        print("Escape with the disk holding a save past its bound: dropped, exit code 1")
    finally:
        open(release, "w").close()
        game.stop()


def start_and_quit(program, env, args=(), closed=False):
    """Starts the game, waits for its window, ends it with Escape: its stderr
    (empty when closed)."""
    game = Game(program, args, env=env) if not closed else ClosedStreamsGame(program, args, env)
    try:
        code = game.quit()
        err = game.process.stderr.read() if game.process.stderr else ""
        check(code == 0, f"exit code {code}, stderr {err!r}")
        return game, err
    finally:
        game.stop()


class ClosedStreamsGame(Game):
    """The game launched as `yuletrain >&- 2>&-`."""

    def __init__(self, program, args, env):
        self.env = env
        self.process = subprocess.Popen([program, *args], env=env, stdout=None, stderr=None,
                                        preexec_fn=lambda: (os.close(1), os.close(2)))
        self.window = x.find_window("Yuletrain - ", process=self.process)
        self.measure()


def test_hostile_start(program):
    env = x.clean_environment()
    path = settings_file(env)
    os.makedirs(os.path.dirname(path))
    os.mkfifo(path)
    _, err = start_and_quit(program, env)
    check("not a regular file" in err and path in err, f"stderr {err!r}")
    check(stat.S_ISFIFO(os.lstat(path).st_mode), "the FIFO was replaced")
    print(f"a FIFO as the settings: the game started; {err.strip()!r}")
    os.remove(path)

    # A line at start (damaged settings) with nowhere to go.
    with_settings(env, "scale = 99\n")
    start_and_quit(program, env, closed=True)
    print("standard output and error closed at launch: the window, and code 0 on Escape")

    with_settings(env, SETTINGS)
    game, err = start_and_quit(program, env, ["--scale", "8"])
    check(game.client[2:] == (640, 400), f"client area {game.client[2:]} for --scale 8")
    check("scale 8 does not fit this screen; using 1" in err, f"stderr {err!r}")
    print(f"--scale 8 on 1024 x 768: a 640 x 400 window; {err.strip()!r}")


def test_box_signal(program):
    """A signal while the box of a failed start is shown ends the box and the
    game, which exits 1 with the box's words."""
    env = x.clean_environment({"SDL_AUDIODRIVER": "no-such-driver"})
    game = subprocess.Popen([program], env=env, stderr=subprocess.PIPE, text=True)
    try:
        x.find_in_tree("ERROR")
        game.send_signal(signal.SIGTERM)
        code = x.wait_exit(game, 10)
        err = game.stderr.read()
        check(code == 1, f"exit code {code}, stderr {err!r}")
        check("SoundFailure" in err, f"stderr {err!r}")
        x.wait_for("the box gone with the game",
                   lambda: '"ERROR"' not in x.run("xwininfo", "-root", "-tree"), 10)
        print(f"SIGTERM with the failed start's box shown: code 1, {err.strip()!r}, no box left")
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()


def main():
    mode = sys.argv[1]
    if mode == "slow-disk":
        test_slow_disk(sys.argv[2], sys.argv[3])
    elif mode == "box-signal":
        test_box_signal(sys.argv[2])
    else:
        test_hostile_start(sys.argv[2])


if __name__ == "__main__":
    main()
