#!/usr/bin/env python3
"""The best score in the window's caption, after a whole game played in a
real window, with the best score kept in a data folder of the test's own.

  best_score_test.py new <yuletrain>     (inside an X server)
      no best kept yet: the caption carries the makers' notice through the
      game and "best N" from the frame that shows "Game Over" on, N being
      what the file now holds; a second run shows it from the start.
  best_score_test.py kept <yuletrain>
      a best no game can reach is kept: the caption shows it from the start,
      a whole game leaves it, and the file is never written.

Waits are for what the window shows, as long as it keeps changing: a busy
machine runs the game behind its cap. The caption is read only after a
screenshot has shown the frame it must go with: the game sets it in the pass
that draws that frame, before the frame reaches the X server.
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "x11"))
import xharness as x  # noqa: E402
from window_test import check, CAPTION  # noqa: E402

MAKERS = CAPTION + "(c) 2026 the Yuletrain makers"
UNREACHABLE = 999999


def light(p):
    return min(p) > 180


def bright(p):
    return sum(p) > 120


def red(p):
    return p[0] > 150 and p[1] < 90 and p[2] < 90


SANTA_COLUMNS = (40, 100, 160, 220, 280)


class Game:
    def __init__(self, program, data_home):
        env = x.clean_environment({"XDG_DATA_HOME": data_home, "SDL_AUDIODRIVER": "dummy"})
        self.process = subprocess.Popen([program], env=env)
        self.window = x.find_window(CAPTION, process=self.process)
        self.cx, self.cy, _, _ = x.client_geometry(self.window)

    def caption(self):
        return x.window_name(self.window)

    def count(self, shot, box, predicate):
        x0, y0, x1, y1 = box
        return shot.count((self.cx + x0, self.cy + y0, self.cx + x1, self.cy + y1), predicate)

    def title_shown(self, shot):
        return self.count(shot, (300, 10, 630, 90), light) > 1500

    def game_shown(self, shot):
        return self.count(shot, (0, 300, 640, 316), light) > 4000 and not self.title_shown(shot)

    def game_over_shown(self, shot):
        # The text, which stays through most of the fade that follows: the
        # snow dims below "light" in its first 40 frames, too soon for a test
        # that looks slowly.
        return not self.title_shown(shot) and self.count(shot, (320, 340, 560, 383), bright) > 300

    def all_santas_shown(self, shot):
        # A red coat in every Santa's column, on the ground or in the air.
        return all(self.count(shot, (sx, 0, sx + 32, 300), red) > 40 for sx in SANTA_COLUMNS)

    def shot(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the game ended with code {self.process.returncode}")
        return x.Screenshot()

    def wait_screen(self, what, predicate, timeout=x.SCREEN_SECONDS, take=None):
        return x.wait_screen(what, predicate, timeout, take or self.shot)

    def play_until_game_over(self):
        """Starts a game, leaves it alone, and returns once "Game Over" shows;
        checks on the way that the caption did not change while it ran."""
        before = self.caption()
        self.wait_screen("the title screen", self.title_shown)
        # No window manager: the outer corner is the client area's. Held
        # until the title fades: a busy machine can let a short click fall
        # between two frames.
        x.move_to(self.cx + 100, self.cy + 330)
        x.press_until("the title to fade", lambda: not self.title_shown(self.shot()))
        # Away from the Santas, so that none of them jumps.
        x.move_to(self.cx + 600, self.cy + 60)

        # A caption read before a screenshot that shows all five Santas still
        # walking was read far from the game's end: it must not have changed.
        # The first look at the game is one, however slowly the test looks.
        in_game = []

        def look():
            caption = self.caption()
            shot = self.shot()
            if self.game_shown(shot) and self.all_santas_shown(shot):
                in_game.append(caption)
            return shot
        self.wait_screen("the game", self.game_shown, take=look)
        started = time.monotonic()
        self.wait_screen('"Game Over"', self.game_over_shown, x.GAME_OVER_SECONDS, look)
        check(in_game, "never saw all five Santas in the game")
        changed = [c for c in in_game if c != before]
        check(not changed, f"caption {changed[:1]} while the game ran, {before!r} before")
        print(f"caption {before!r} in {len(in_game)} looks at the running game, "
              f"\"Game Over\" {time.monotonic() - started:.1f} s after it began")

    def back_to_title(self):
        self.wait_screen("the title screen after the fade", self.title_shown)

    def close(self):
        x.request_close(self.window)
        code = x.wait_exit(self.process, 10)
        check(code == 0, f"exit code {code} after a close request")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def kept_score(path):
    with open(path) as f:
        return f.read()


def test_new(program, data_home):
    path = os.path.join(data_home, "yuletrain", "best-score")
    game = Game(program, data_home)
    try:
        check(game.caption() == MAKERS, f"caption {game.caption()!r} with no best kept")
        game.play_until_game_over()
        caption = game.caption()
        check(caption.startswith(CAPTION + "best "), f"caption {caption!r} at \"Game Over\"")
        best = int(caption[len(CAPTION + "best "):])
        check(best > 0, f"best {best}")
        check(kept_score(path) == f"{best}\n", f"file {kept_score(path)!r}, caption {caption!r}")
        print(f"\"Game Over\" with a new best: caption {caption!r}, file {path}")
        game.back_to_title()
        check(game.caption() == caption, f"caption {game.caption()!r} back on the title")
        game.close()
    finally:
        game.stop()

    again = Game(program, data_home)
    try:
        check(again.caption() == caption, f"caption {again.caption()!r} in the next run")
        print(f"next run starts with {caption!r}")
        again.close()
    finally:
        again.stop()


def test_kept(program, data_home):
    folder = os.path.join(data_home, "yuletrain")
    path = os.path.join(folder, "best-score")
    os.makedirs(folder)
    with open(path, "w") as f:
        f.write(f"{UNREACHABLE}\n")
    before = os.stat(path)
    expected = f"{CAPTION}best {UNREACHABLE}"
    game = Game(program, data_home)
    try:
        check(game.caption() == expected, f"caption {game.caption()!r} with {UNREACHABLE} kept")
        game.play_until_game_over()
        check(game.caption() == expected, f"caption {game.caption()!r} at \"Game Over\"")
        game.back_to_title()
        check(game.caption() == expected, f"caption {game.caption()!r} back on the title")
        after = os.stat(path)
        check((after.st_ino, after.st_mtime_ns) == (before.st_ino, before.st_mtime_ns)
              and kept_score(path) == f"{UNREACHABLE}\n", "the kept best was written")
        print(f"a whole game below the best: caption {expected!r} throughout, file untouched")
        game.close()
    finally:
        game.stop()


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("new", "kept"):
        sys.exit("usage: best_score_test.py new|kept <yuletrain>")
    case, program = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="yuletrain-best-") as data_home:
        (test_new if case == "new" else test_kept)(program, data_home)
    print("best score in the caption: passed")


if __name__ == "__main__":
    main()
