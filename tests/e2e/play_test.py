#!/usr/bin/env python3
"""A player's session with the real program, driven only from outside: xdotool
for the mouse and keys, screenshots of the X server for what is shown, and SDL's
disk audio driver for what is heard.

  play_test.py <yuletrain>        (inside an X server: xvfb-run -a ...)

Under openbox, as a desktop would run it:
  1. the window: caption, 640 x 400 client area, centred outer corner, size
     hints that forbid resizing, the 32 x 32 snowman icon;
  2. the title screen shows, and music is written to the audio file;
  3. a click outside the start area starts nothing;
  4. a click on the large Santa's area starts the fade, the music stops, and
     the game is on screen soon after;
  5. the cursor on the front Santa makes it jump, and the jump is heard;
  6. left alone, the game ends: "Game Over", the fade, the title and its music;
  7. Escape, pressed and let go, ends the program with exit code 0.
Then three short sessions end by a close request during the start fade, by
Escape during a game, and by the close box during the game-over fade, each
with exit code 0.
Waits are for what the screen shows, for as long as it keeps changing (a
busy machine runs the game behind its cap) up to generous limits; the start
fade, too short to be sure of catching on a screenshot of a busy machine, is
judged from the music written during it. The audio file is bounded in size,
so a game that hangs cannot fill the disk.
"""

import array
import os
import resource
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "window"))
sys.path.insert(0, os.path.join(here, "..", "..", "tools", "x11"))
import xharness as x  # noqa: E402
from window_test import check, check_window, CAPTION  # noqa: E402


def light(p):
    return min(p) > 180


def red(p):
    return p[0] > 150 and p[1] < 90 and p[2] < 90


def bright(p):
    return sum(p) > 120


# SDL's disk audio: 44100 frames a second of 16-bit stereo, for as long as
# the game runs. 64 MB is six minutes of it.
AUDIO_FRAME_BYTES = 4
AUDIO_RATE = 44100
AUDIO_FILE_LIMIT = 64 << 20


def bound_files():
    resource.setrlimit(resource.RLIMIT_FSIZE, (AUDIO_FILE_LIMIT, AUDIO_FILE_LIMIT))


class Game:
    """The running program, its window, and its audio file."""

    def __init__(self, program, audio_path):
        # The best score goes beside the audio file, not into the player's home.
        env = x.clean_environment({"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": audio_path,
                                   "XDG_DATA_HOME": os.path.dirname(audio_path)})
        self.audio_path = audio_path
        self.process = subprocess.Popen([program], env=env, preexec_fn=bound_files)
        self.window = x.find_window(CAPTION, process=self.process)
        x.wait_for("the frame's extents", lambda: x.frame_extents(self.window) != (0, 0, 0, 0), 10)
        self.cx, self.cy, _, _ = x.client_geometry(self.window)
        ox, oy = x.outer_corner(self.window)
        # The game measures the cursor from the outer corner.
        self.frame_left, self.frame_top = self.cx - ox, self.cy - oy

    def shot(self):
        return x.Screenshot()

    def client_box(self, box):
        x0, y0, x1, y1 = box
        return (self.cx + x0, self.cy + y0, self.cx + x1, self.cy + y1)

    def count(self, shot, box, predicate):
        return shot.count(self.client_box(box), predicate)

    # What the screen shows, from the screen's own pixels (client coordinates).
    def title_shown(self, shot):
        # The light lettering of the name, top right.
        return self.count(shot, (300, 10, 630, 90), light) > 1500

    def game_shown(self, shot):
        # The snow band across the whole width, and no title lettering.
        return (self.count(shot, (0, 300, 640, 316), light) > 4000
                and not self.title_shown(shot))

    def front_santa_up(self, shot):
        # Red coat above the line, in Santa 0's column.
        return self.count(shot, (280, 0, 312, 250), red) > 40

    def game_over_text(self, shot):
        return self.count(shot, (320, 340, 560, 383), bright) > 300

    def mean_level(self, shot):
        x0, y0, x1, y1 = self.client_box((0, 0, 640, 400))
        total = 0
        n = 0
        for yy in range(y0, y1, 4):
            for xx in range(x0, x1, 4):
                total += sum(shot.at(xx, yy))
                n += 1
        return total / (3 * n)

    def wait_screen(self, what, predicate, timeout=x.SCREEN_SECONDS):
        return x.wait_screen(what, predicate, timeout, self.shot)

    # The cursor, placed by the game's own coordinates (from the outer corner).
    def move_game(self, mx, my):
        x.move_to(self.cx - self.frame_left + mx, self.cy - self.frame_top + my)

    # A click on the large Santa, held until the title begins to fade (a
    # busy machine can leave a short click between two frames). Notes how
    # much audio had been written when the button went down.
    def click_start(self):
        self.wait_screen("the title screen", self.title_shown)
        self.move_game(100, 330)
        self.audio_at_click = self.audio_size()
        x.press_until("the title to fade", lambda: not self.title_shown(self.shot()))

    # What is heard.
    def audio_size(self):
        return os.path.getsize(self.audio_path) if os.path.exists(self.audio_path) else 0

    def sound_between(self, start, end):
        """Whether the audio from byte start to end holds anything but silence."""
        with open(self.audio_path, "rb") as f:
            f.seek(start)
            data = f.read(max(0, end - start))
        # Silence is one repeated byte value in every sample format SDL
        # writes; sound spreads over many.
        step = 4096
        for i in range(0, len(data), step):
            if len(set(data[i: i + step])) > 24:
                return True
        return False

    def levels(self, start, end, frames=2048):
        """The loudness (RMS) of the audio from byte start to end, in pieces
        of `frames` frames (46 ms), with the second each piece begins at."""
        with open(self.audio_path, "rb") as f:
            f.seek(start)
            data = f.read(max(0, end - start))
        samples = array.array("h")
        samples.frombytes(data[: len(data) // AUDIO_FRAME_BYTES * AUDIO_FRAME_BYTES])
        out = []
        for i in range(0, len(samples) // 2 - frames + 1, frames):
            piece = samples[2 * i: 2 * (i + frames)]
            rms = (sum(v * v for v in piece) / len(piece)) ** 0.5
            out.append(((start // AUDIO_FRAME_BYTES + i) / AUDIO_RATE, rms))
        return out

    def wait_audio(self, what, heard, seconds=1.0, timeout=20.0):
        """Waits for `seconds` of new audio and checks whether sound was in it."""
        start = self.audio_size()
        time.sleep(seconds)
        x.wait_for("audio to be written", lambda: self.audio_size() > start, timeout)
        end = self.audio_size()
        result = self.sound_between(start, end)
        check(result == heard, f"{what}: sound {'missing' if heard else 'heard'} "
                               f"in bytes {start}..{end}")
        return end

    def quit_by_escape(self):
        return x.quit_by_escape(self.process, self.window)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def check_start_fade(levels, click):
    """The music through the start fade: at its level before the click, then
    fading over the 51 frames (0.85 s) and stopping. `levels` are (second,
    loudness) pieces around the click, which came at second `click`."""
    before = [rms for at, rms in levels if at < click]
    after = [(at, rms) for at, rms in levels if at >= click]
    silent = next((i for i, (_, rms) in enumerate(after) if rms == 0), None)
    check(before and sum(before) / len(before) > 200, f"no music before the click: {before}")
    check(silent is not None and all(rms == 0 for _, rms in after[silent:]),
          f"the music did not stop for good after the click: {after}")
    fade = after[:silent]
    lasted = (after[silent][0] - click) if fade else 0.0
    # The click is seen a frame or so after the press; the fade takes 0.85 s.
    check(lasted >= 0.6, f"the music stopped {lasted:.2f} s after the click, without a fade")
    tail = [rms for at, rms in fade if at >= after[silent][0] - 0.25]
    start_level = sum(before) / len(before)
    end_level = sum(tail) / len(tail)
    check(end_level < 0.6 * start_level,
          f"the music ended at {end_level:.0f}, no quieter than {start_level:.0f} before the fade")
    print(f"start fade: the music faded from {start_level:.0f} to {end_level:.0f} over "
          f"{lasted:.2f} s, then stopped")


def full_session(program, workdir):
    game = Game(program, os.path.join(workdir, "session.raw"))
    try:
        check_window(game.window)
        play_session(game)
    finally:
        game.stop()


def play_session(game):
    """The title with its music, a click outside the start area, the start,
    a jump, "Game Over" and back, Escape: as any host's program plays it."""
    game.wait_screen("the title screen", game.title_shown)
    game.wait_audio("title music", heard=True)
    print("title screen shown, music heard")

    # Outside the start area, inside the window: nothing starts.
    game.move_game(400, 300)
    x.hold_button()
    for _ in range(8):  # longer than the 51-frame start fade
        shot = game.shot()
        check(game.title_shown(shot) and game.mean_level(shot) > 20,
              "a click outside the start area started the game")
        time.sleep(0.2)
    print("a click outside the start area started nothing")

    game.click_start()
    # Away from the Santas before the game begins: where the click left the
    # cursor depends on the frame the host reckons, and a touch would jump.
    game.move_game(600, 60)
    before_click = game.audio_at_click
    started = time.monotonic()
    game.wait_screen("the game", game.game_shown)
    print(f"the game on screen {time.monotonic() - started:.1f} s after the click")
    # The soundtrack stops at the end of the fade, and nothing plays yet.
    end = game.wait_audio("a game before any jump", heard=False, seconds=0.4)
    check_start_fade(game.levels(max(0, before_click - AUDIO_RATE * AUDIO_FRAME_BYTES // 2),
                                 end), before_click / AUDIO_FRAME_BYTES / AUDIO_RATE)
    check(not game.front_santa_up(game.shot()), "Santa 0 up before any touch")

    # Onto the front Santa: it jumps, and the jump is heard.
    start = game.audio_size()
    game.move_game(300, 290)
    game.wait_screen("Santa 0 in the air", game.front_santa_up)
    game.move_game(600, 60)  # away, so it does not jump again
    time.sleep(0.5)
    x.wait_for("audio to be written", lambda: game.audio_size() > start + 1000, 10)
    check(game.sound_between(start, game.audio_size()), "the jump was not heard")
    print("the front Santa jumped, and the jump was heard")

    # Left alone, the Santas are lost: "Game Over", the fade, the title.
    over = game.wait_screen('"Game Over"', game.game_over_text, x.GAME_OVER_SECONDS)
    # The fade takes 251 frames; half way it is already half as bright.
    level = game.mean_level(over)
    game.wait_screen("the game-over fade", lambda s: game.mean_level(s) < level / 2)
    game.wait_screen("the title screen again", game.title_shown)
    game.wait_audio("title music again", heard=True)
    print('"Game Over", the fade, and the title with its music again')

    code = game.quit_by_escape()
    check(code == 0, f"exit code {code} after Escape")
    print("Escape let go: exit code 0")


def close_during_start_fade(program, workdir):
    game = Game(program, os.path.join(workdir, "fade.raw"))
    try:
        # The click returns once the title has begun to fade.
        game.click_start()
        x.request_close(game.window)
        code = x.wait_exit(game.process, 8)
        check(code == 0, f"exit code {code} after a close request in the start fade")
        print("close request during the start fade: exit code 0")
    finally:
        game.stop()


def escape_during_game(program, workdir):
    game = Game(program, os.path.join(workdir, "game.raw"))
    try:
        game.click_start()
        game.wait_screen("the game", game.game_shown)
        code = game.quit_by_escape()
        check(code == 0, f"exit code {code} after Escape in a game")
        print("Escape during a game: exit code 0")
    finally:
        game.stop()


def click_close_box(game, timeout):
    """Clicks the close box at the right end of the title bar: the exit
    code, or None when the program did not end within `timeout` seconds."""
    _, right, top, _ = x.frame_extents(game.window)
    x.move_to(game.cx + 640 + right - top // 2 - 1, game.cy - top // 2)
    x.hold_button()
    return x.wait_exit(game.process, timeout)


def close_box_during_game_over(program, workdir):
    game = Game(program, os.path.join(workdir, "over.raw"))
    try:
        game.click_start()
        game.wait_screen("the game", game.game_shown)
        game.move_game(600, 60)
        game.wait_screen('"Game Over"', game.game_over_text, x.GAME_OVER_SECONDS)
        code = click_close_box(game, 8)
        check(code == 0, f"exit code {code} after the close box in the game-over fade")
        print("close box during the game-over fade: exit code 0")
    finally:
        game.stop()


def main():
    program = sys.argv[1]
    manager = x.start_window_manager()
    try:
        with tempfile.TemporaryDirectory(prefix="yuletrain-e2e-") as workdir:
            full_session(program, workdir)
            close_during_start_fade(program, workdir)
            escape_during_game(program, workdir)
            close_box_during_game_over(program, workdir)
    finally:
        manager.terminate()
    print("end to end: passed")


if __name__ == "__main__":
    main()
