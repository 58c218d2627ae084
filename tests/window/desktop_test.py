#!/usr/bin/env python3
"""The game on today's desktops, in a real window, driven from outside.

  desktop_test.py scale <yuletrain>        (under openbox, 3840 x 2160 screen)
      the largest scale that fits (4): a centred window of 2560 x 1600 that
      cannot be resized, whose still title lettering, shrunk by 4, is the
      scale-1 window's pixels, every pixel a sharp 4 x 4 square.
  desktop_test.py jump <yuletrain>         (under openbox, 3840 x 2160 screen)
      --scale 3: a click on the large Santa starts a game, and the cursor
      resting on the front Santa makes it jump.
  desktop_test.py fullscreen <yuletrain>   (under openbox, 3840 x 2160 screen)
      F11 covers the screen, the picture at the largest whole scale centred
      on black, and back to the same window; P shows "Paused" and goes on;
      fullscreen and mute (M) are kept in the settings file as they change.
  desktop_test.py taps <yuletrain>         (under openbox)
      keys pressed and let go at once, with no frame between: M mutes and
      unmutes, P pauses and goes on, F11 and Alt+Enter (sent as one chord)
      go fullscreen and back, and Escape ends the game with code 0.
  desktop_test.py fullscreen-cursor <host_probe>  (openbox, 3840 x 2160)
      a window opened in fullscreen measures the cursor with the frame a
      window of this manager has, at the picture's scale and corner.
  desktop_test.py cli <yuletrain>          (no display, no audio device)
      --help and --version answer with code 0, a bad option gets the usage on
      standard error and code 2, and none of them touches the settings.
  desktop_test.py kept <yuletrain>         (under an X server, 1024 x 768)
      a kept scale too large for the screen is lowered to what fits, and the
      file is not rewritten; a damaged settings file gives one line on
      standard error and the defaults, and is left as it was.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "x11"))
import xharness as x  # noqa: E402
from window_test import expect_line, probe_lines  # noqa: E402

CAPTION = "Yuletrain - "
WIDTH, HEIGHT = 640, 400


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def grab(box):
    """The desktop's pixels in box (x0, y0, x1, y1), half-open: (width, rows
    of r, g, b bytes)."""
    x0, y0, x1, y1 = box
    data = subprocess.run(["import", "-silent", "-window", "root", "-crop",
                           f"{x1 - x0}x{y1 - y0}+{x0}+{y0}", "-depth", "8", "ppm:-"],
                          check=True, capture_output=True).stdout
    parts = data.split(maxsplit=4)
    w, h = int(parts[1]), int(parts[2])
    check((w, h) == (x1 - x0, y1 - y0), f"grabbed {w}x{h} of {box}")
    return w, parts[4][: w * h * 3]


def count(box, predicate):
    w, pixels = grab(box)
    return sum(1 for i in range(0, len(pixels), 3) if predicate(pixels[i: i + 3]))


def light(p):
    return min(p) > 180


def red(p):
    return p[0] > 150 and p[1] < 90 and p[2] < 90


def settings_file(env):
    return os.path.join(env["XDG_CONFIG_HOME"], "yuletrain", "settings.ini")


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


class Game:
    """The running program and its window, its picture measured in the game's
    own screen pixels whatever the scale."""

    def __init__(self, program, args=(), env=None):
        self.env = env or x.clean_environment()
        self.process = subprocess.Popen([program, *args], env=self.env, stderr=subprocess.PIPE,
                                        text=True)
        self.window = x.find_window(CAPTION, process=self.process)
        if x.has_window_manager():
            x.wait_for("the frame's extents",
                       lambda: x.frame_extents(self.window) != (0, 0, 0, 0), 10)
        self.frame_left, _, self.frame_top, _ = x.frame_extents(self.window)
        self.measure()

    def measure(self):
        """The picture's place: a window shows it at its corner, at the scale
        its size tells; fullscreen centres it."""
        cx, cy, w, h = x.client_geometry(self.window)
        self.scale = max(1, min(w // WIDTH, h // HEIGHT))
        self.px = cx + (w - WIDTH * self.scale) // 2
        self.py = cy + (h - HEIGHT * self.scale) // 2
        self.client = (cx, cy, w, h)

    def box(self, game_box):
        """A box of the game's screen as a box of the desktop."""
        x0, y0, x1, y1 = game_box
        s = self.scale
        return (self.px + x0 * s, self.py + y0 * s, self.px + x1 * s, self.py + y1 * s)

    def count(self, game_box, predicate):
        return count(self.box(game_box), predicate)

    def title_shown(self):
        # The light lettering of the name, top right.
        return self.count((300, 10, 630, 90), light) > 1500 * self.scale ** 2

    def game_shown(self):
        return (self.count((0, 300, 640, 316), light) > 4000 * self.scale ** 2
                and not self.title_shown())

    def front_santa_up(self):
        return self.count((280, 0, 312, 250), red) > 40 * self.scale ** 2

    def move_game(self, mx, my):
        """The pointer where the game sees (mx, my): the cursor is measured
        as a scale-1 window gives it, frame included."""
        s = self.scale
        x.move_to(self.px + (mx - self.frame_left) * s + s // 2,
                  self.py + (my - self.frame_top) * s + s // 2)

    def quit(self):
        return x.quit_by_escape(self.process, self.window)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def still_lettering(game, reference=None, tries=20):
    """The lettering of the title picture in game pixels, each taken from a
    sharp scale x scale square; equal to `reference` when one is given. The
    large Santa may swell over it, so a few looks are allowed."""
    game_box = (420, 20, 620, 70)
    s = game.scale
    seen = None
    for _ in range(tries):
        w, pixels = grab(game.box(game_box))
        shrunk = bytearray()
        sharp = True
        for gy in range(game_box[3] - game_box[1]):
            for gx in range(game_box[2] - game_box[0]):
                i = ((gy * s) * w + gx * s) * 3
                pixel = pixels[i: i + 3]
                for dy in range(s):
                    row = ((gy * s + dy) * w + gx * s) * 3
                    if pixels[row: row + 3 * s] != pixel * s:
                        sharp = False
                shrunk += pixel
        check(sharp, f"the picture at scale {s} is not made of sharp {s} x {s} squares")
        seen = bytes(shrunk)
        if reference is None or seen == reference:
            return seen
    differ = sum(1 for i in range(0, len(seen), 3) if seen[i: i + 3] != reference[i: i + 3])
    raise AssertionError(f"the lettering at scale {s}, shrunk, differs from scale 1's "
                         f"in {differ} of {len(seen) // 3} pixels")


def test_scale(program):
    dw, dh = x.desktop_size()
    check((dw, dh) == (3840, 2160), f"the screen is {dw}x{dh}")
    one = Game(program, ["--scale", "1"])
    try:
        x.wait_for("the title at scale 1", one.title_shown, 20)
        reference = still_lettering(one)
        check(one.quit() == 0, "exit code after Escape at scale 1")
    finally:
        one.stop()

    game = Game(program)
    try:
        cx, cy, w, h = game.client
        check((w, h) == (2560, 1600), f"client area {w}x{h}, expected 2560x1600 (scale 4)")
        corner = x.outer_corner(game.window)
        expected = ((dw - 2560) >> 1, (dh - 1600) >> 1)
        check(corner == expected, f"outer corner {corner}, expected {expected}")
        hints = x.size_hints(game.window)
        check("minimum size: 2560 by 1600" in hints and "maximum size: 2560 by 1600" in hints,
              f"the window can be resized: {hints}")
        x.wait_for("the title at scale 4", game.title_shown, 20)
        still_lettering(game, reference)
        print(f"scale 4 chosen: 2560x1600 at outer corner {corner}; the still lettering, "
              "shrunk by 4, is scale 1's, every pixel a sharp 4 x 4 square")
        check(game.quit() == 0, "exit code after Escape at scale 4")
    finally:
        game.stop()


def test_jump(program):
    game = Game(program, ["--scale", "3"])
    try:
        check(game.client[2:] == (1920, 1200), f"client area {game.client[2:]} at --scale 3")
        x.wait_for("the title", game.title_shown, 20)
        game.move_game(100, 330)
        x.hold_button()
        x.wait_for("the game", game.game_shown, 15, interval=0.1)
        check(not game.front_santa_up(), "Santa 0 up before any touch")
        game.move_game(300, 290)
        x.wait_for("Santa 0 in the air", game.front_santa_up, 5, interval=0.1)
        game.move_game(600, 60)
        print("scale 3: the start click and the cursor on the front Santa work as at scale 1")
        check(game.quit() == 0, "exit code after Escape")
    finally:
        game.stop()


def test_fullscreen(program):
    game = Game(program)
    try:
        window_client = game.client
        corner = x.outer_corner(game.window)
        path = settings_file(game.env)
        x.wait_for("the title", game.title_shown, 20)
        x.focus(game.window)
        x.hold_key("F11")
        x.wait_for("the window covering the screen",
                   lambda: x.client_geometry(game.window) == (0, 0, 3840, 2160), 10)
        game.measure()
        check((game.scale, game.px, game.py) == (5, 320, 80),
              f"fullscreen picture at scale {game.scale}, corner ({game.px}, {game.py})")
        x.wait_for("the picture at scale 5", game.title_shown, 10)
        check(count((0, 0, 320, 2160), lambda p: max(p) > 0) == 0, "the left border is not black")
        check(count((320, 2080, 3520, 2160), lambda p: max(p) > 0) == 0,
              "the lower border is not black")
        x.wait_for("fullscreen kept", lambda: "display = fullscreen" in read(path), 5)
        print("F11: the window covers the screen, the picture at scale 5 centred on black")

        x.hold_key("p")
        def paused():
            return (not game.title_shown()
                    and game.count((250, 170, 390, 230), lambda p: min(p) > 240) > 200 * 25)
        x.wait_for('"Paused" over the frozen frame', paused, 10)
        x.hold_key("p")
        x.wait_for("the title again", game.title_shown, 10)
        print('P: "Paused" over the dimmed frame, and P again goes on')

        x.hold_key("m")
        x.wait_for("mute kept", lambda: "mute = yes" in read(path), 5)
        x.hold_key("m")
        x.wait_for("sound kept", lambda: "mute = no" in read(path), 5)
        print("M: mute on and off, kept in the settings file")

        x.hold_key("F11")
        x.wait_for("the window again", lambda: x.client_geometry(game.window) == window_client, 10)
        x.wait_for("the frame again", lambda: x.outer_corner(game.window) == corner, 10)
        game.measure()
        x.wait_for("the title in the window", game.title_shown, 10)
        x.wait_for("the window kept", lambda: "display = window" in read(path), 5)
        print(f"F11 again: back to {window_client[2]}x{window_client[3]} at {corner}")
        check(game.quit() == 0, "exit code after Escape")
    finally:
        game.stop()


def test_taps(program):
    game = Game(program)
    try:
        window_client = game.client
        path = settings_file(game.env)
        x.wait_for("the title", game.title_shown, 20)
        x.focus(game.window)
        for mute in ("yes", "no"):
            x.tap_at_once("m")
            x.wait_for(f"mute = {mute} kept after a tap of M",
                       lambda m=mute: f"mute = {m}" in read(path), 10)
        x.tap_at_once("p")
        x.wait_for('"Paused" after a tap of P', lambda: (
            not game.title_shown()
            and game.count((250, 170, 390, 230), lambda p: min(p) > 240) > 200), 10)
        x.tap_at_once("p")
        x.wait_for("the title after a second tap of P", game.title_shown, 10)
        dw, dh = x.desktop_size()
        for key, modifiers in (("F11", ()), ("Return", ("Alt_L",))):
            name = "+".join((*modifiers, key))
            x.tap_at_once(key, modifiers)
            x.wait_for(f"fullscreen after a tap of {name}",
                       lambda: x.client_geometry(game.window) == (0, 0, dw, dh), 10)
            x.tap_at_once(key, modifiers)
            x.wait_for(f"the window again after a second tap of {name}",
                       lambda: x.client_geometry(game.window) == window_client, 10)
        x.tap_at_once("Escape")
        code = x.wait_exit(game.process, 10)
        check(code == 0, f"exit code {code} after a tap of Escape")
        print("taps with no frame between press and release: M, P, F11, Alt+Enter as one "
              "chord (each twice) and Escape all seen")
    finally:
        game.stop()


def probe_cursor(probe_program, args, points):
    """Runs the host probe and waits, for each desktop point, for the cursor
    it reports there. Returns the probe's window."""
    probe = subprocess.Popen([probe_program, *args], env=x.clean_environment(),
                             stdout=subprocess.PIPE, text=True)
    try:
        lines = probe_lines(probe)
        window = x.find_window(CAPTION, process=probe)
        for (px, py), want in points(window):
            x.move_to(px, py)
            expect_line(lines, lambda line, w=f"cursor {want[0]} {want[1]}": line == w)
        code = x.quit_by_escape(probe, window)
        check(code == 0, f"probe exit {code}")
    finally:
        if probe.poll() is None:
            probe.kill()


def test_fullscreen_cursor(probe_program):
    """A window that opens in fullscreen still measures the cursor with the
    frame a window of this manager has."""
    frame = {}

    def windowed(window):
        x.wait_for("the frame's extents", lambda: x.frame_extents(window) != (0, 0, 0, 0), 10)
        left, _, top, _ = x.frame_extents(window)
        frame["left"], frame["top"] = left, top
        cx, cy, _, _ = x.client_geometry(window)
        return [((cx, cy), (left, top))]

    probe_cursor(probe_program, [], windowed)
    left, top = frame["left"], frame["top"]

    def covering(window):
        x.wait_for("the window covering the screen",
                   lambda: x.client_geometry(window) == (0, 0, 3840, 2160), 10)
        # Scale 5, the picture's corner at (320, 80).
        return [((320, 80), (left, top)), ((319, 79), (left - 1, top - 1)),
                ((320 + 5 * 249 + 4, 80 + 5 * 201), (left + 249, top + 201)),
                ((0, 0), (left - 64, top - 16))]

    probe_cursor(probe_program, ["--fullscreen"], covering)
    print(f"opened in fullscreen: the cursor measured with the window's frame ({left}, {top})")


def test_cli(program):
    env = x.clean_environment({"SDL_AUDIODRIVER": "no-such-driver"})
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
        env.pop(name, None)

    def run(*args):
        return subprocess.run([program, *args], env=env, capture_output=True, text=True,
                              timeout=20)

    result = run("--help")
    check(result.returncode == 0, f"--help: exit code {result.returncode}")
    for part in ("usage: yuletrain", "--scale", "--fullscreen", "--window", "--mute", "F11",
                 settings_file(env)):
        check(part in result.stdout, f"--help does not mention {part!r}")
    check(result.stderr == "", f"--help wrote to stderr: {result.stderr!r}")
    result = run("--version")
    check(result.returncode == 0 and result.stdout.startswith("yuletrain ")
          and result.stderr == "", f"--version: {result!r}")
    for bad in (["--bogus"], ["--scale", "9"], ["--scale"], ["--mute=no"], ["extra"]):
        result = run(*bad)
        check(result.returncode == 2, f"{bad}: exit code {result.returncode}")
        check(result.stdout == "", f"{bad}: wrote to stdout {result.stdout!r}")
        lines = result.stderr.splitlines()
        check(len(lines) == 2 and lines[1].startswith("usage: yuletrain"),
              f"{bad}: stderr {result.stderr!r}")
    # An answer that cannot be written is not a success.
    env["XDG_DATA_HOME"] = env["XDG_CONFIG_HOME"] + "-data"
    for args in (["--help"], ["--version"], ["--reset-best"]):
        with open("/dev/full", "w") as full:
            result = subprocess.run([program, *args], env=env, stdout=full, stderr=subprocess.PIPE,
                                    text=True, timeout=20)
        check(result.returncode == 1 and "cannot write" in result.stderr,
              f"{args} into a full disk: code {result.returncode}, stderr {result.stderr!r}")
    check(os.listdir(env["XDG_CONFIG_HOME"]) == [], "the settings were touched")
    print("--help and --version: code 0, no window, no audio; bad lines: usage, code 2")


def test_kept(program):
    env = x.clean_environment()
    path = settings_file(env)
    os.makedirs(os.path.dirname(path))

    # A scale kept from a larger screen is lowered to what fits this one.
    kept = "scale = 8\nmute = yes\n"
    with open(path, "w") as f:
        f.write(kept)
    game = Game(program, env=env)
    try:
        check(game.client[2:] == (640, 400), f"client area {game.client[2:]} for a kept 8")
        check(game.quit() == 0, "exit code after Escape")
        err = game.process.stderr.read()
        check(err == "", f"stderr {err!r}")
        check(read(path) == kept, "the settings were rewritten with nothing changed")
        print("kept scale 8 on a 1024 x 768 screen: a 640 x 400 window, the file untouched")
    finally:
        game.stop()

    damaged = "scale = 3\nthis line is not a setting\n\x00\x01"
    with open(path, "w") as f:
        f.write(damaged)
    game = Game(program, env=env)
    try:
        check(game.client[2:] == (640, 400), f"client area {game.client[2:]}, not the default")
        code = game.quit()
        check(code == 0, f"exit code {code}")
        err = game.process.stderr.read()
        lines = err.splitlines()
        check(len(lines) == 1 and "damaged" in lines[0] and path in lines[0],
              f"stderr {err!r}")
        check(read(path) == damaged, "the damaged file was changed")
        print(f"damaged settings: {lines[0]!r}; the defaults; the file left alone")
    finally:
        game.stop()


def main():
    mode, program = sys.argv[1], sys.argv[2]
    tests = {"scale": test_scale, "jump": test_jump, "fullscreen": test_fullscreen,
             "fullscreen-cursor": test_fullscreen_cursor, "cli": test_cli, "kept": test_kept,
             "taps": test_taps}
    with_manager = ("scale", "jump", "fullscreen", "fullscreen-cursor", "taps")
    manager = x.start_window_manager() if mode in with_manager else None
    try:
        tests[mode](program)
    finally:
        if manager:
            manager.terminate()


if __name__ == "__main__":
    main()
