#!/usr/bin/env python3
"""Replays of games played in a real window, with a data folder of the
test's own (inside an X server):

  watch_test.py <yuletrain>
      a game played through by hand leaves, beside its new best score, its
      replay, which --check plays to the same score; --watch-best then shows
      it in the window under a caption that says so, offers its score to no
      one, and gives the player the game back when it is over.
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "x11"))
import xharness as x  # noqa: E402
from best_score_test import Game, kept_score  # noqa: E402
from window_test import check, CAPTION  # noqa: E402


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: watch_test.py <yuletrain>")
    program = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="yuletrain-watch-") as data_home:
        folder = os.path.join(data_home, "yuletrain")
        replay = os.path.join(folder, "best-game.ytrp")
        game = Game(program, data_home)
        try:
            game.play_until_game_over()
            best = int(game.caption()[len(CAPTION + "best "):])
            game.close()
        finally:
            game.stop()
        env = x.clean_environment({"XDG_DATA_HOME": data_home, "SDL_AUDIODRIVER": "dummy"})
        said = subprocess.run([program, "--check", replay], env=env, capture_output=True,
                              text=True, timeout=120)
        check(said.returncode == 0 and said.stdout.startswith(f"score {best} frames "),
              f"--check of the kept game: code {said.returncode}, {said.stdout!r} {said.stderr!r}")
        print(f"the game played by hand is kept beside its best {best}, and checks: {said.stdout.strip()}")

        before = {p: os.stat(os.path.join(folder, p)).st_mtime_ns for p in os.listdir(folder)}
        watched = Game.__new__(Game)
        watched.process = subprocess.Popen([program, "--watch-best"], env=env)
        watched.window = x.find_window(f"{CAPTION}replay of a game of {best} points",
                                       process=watched.process)
        watched.cx, watched.cy, _, _ = x.client_geometry(watched.window)
        try:
            watched.wait_screen("the replayed game", watched.game_shown)
            # The replay's last frame is the one that loses the last Santa.
            x.wait_for("the caption of the player's game again",
                       lambda: watched.caption() == f"{CAPTION}best {best}", x.GAME_OVER_SECONDS,
                       interval=0.1, moving=lambda: watched.shot().pixels)
            watched.back_to_title()
            after = {p: os.stat(os.path.join(folder, p)).st_mtime_ns for p in os.listdir(folder)}
            check(after == before, f"watching wrote the kept files: {before} then {after}")
            check(kept_score(os.path.join(folder, "best-score")) == f"{best}\n", "the best changed")
            print("--watch-best shows the game under its own caption, keeps nothing, and gives "
                  "the title back")
            watched.close()
        finally:
            watched.stop()
    print("watching replays: passed")


if __name__ == "__main__":
    main()
