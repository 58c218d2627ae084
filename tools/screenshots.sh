#!/usr/bin/env bash
# Plays the game under Xvfb and photographs it for the README:
#   tools/screenshots.sh [program]     (default: build/ci/yuletrain)
# writes docs/title.png (the title screen), docs/play.png (a Santa in the air
# over a game) and docs/game-over.png ("Game Over" as the fade begins).
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/ci/yuletrain}")
[ -x "$program" ] || { echo "no program at $program: build it first" >&2; exit 1; }
mkdir -p docs
SDL_AUDIODRIVER=dummy python3 tests/window/xvfb_run.py python3 - "$program" docs <<'PY'
import os, subprocess, sys, time
sys.path.insert(0, "tests/window")
sys.path.insert(0, "tests/e2e")
import xharness as x
from play_test import Game

program, out = sys.argv[1], sys.argv[2]

def save(game, name):
    # The client area alone: the window has no frame without a window manager.
    subprocess.run(["import", "-silent", "-window", str(game.window),
                    os.path.join(out, name)], check=True)
    print("wrote", os.path.join(out, name))

class FramelessGame(Game):
    def __init__(self, program):
        env = x.clean_environment()
        self.process = subprocess.Popen([program], env=env)
        self.window = x.find_window("Yuletrain - ", process=self.process)
        self.cx, self.cy, _, _ = x.client_geometry(self.window)
        self.frame_left = self.frame_top = 0

game = FramelessGame(program)
try:
    game.wait_screen("the title screen", game.title_shown)
    time.sleep(2.5)  # the large Santa well grown
    save(game, "title.png")
    game.move_game(100, 330)
    x.hold_button()
    game.wait_screen("the game", game.game_shown, 10)
    time.sleep(2.0)  # the first obstacle on its way
    game.move_game(240, 270)  # Santa 1 jumps
    time.sleep(0.35)
    game.move_game(600, 60)
    save(game, "play.png")
    game.wait_screen('"Game Over"', game.game_over_text, 40)
    save(game, "game-over.png")
    game.quit_by_escape()
finally:
    game.stop()
PY
