#!/usr/bin/env python3
"""The game and its host in a real window.

  window_test.py quit --by escape|close|closebox [--wm] <yuletrain>
      under an X server: the window's caption, client size, outer corner, size
      hints and icon, then one way of quitting, with exit code 0.
  window_test.py cursor [--wm] <host_probe>
      under an X server: the cursor sample inside and outside the window, the
      start-click button value, and Escape held while the focus leaves.
  window_test.py nodisplay <yuletrain>
      with no display at all: "Cant init DirectX !" on standard error, code 1.
  window_test.py nosound [--box] <yuletrain>
      with an audio driver that fails: "SoundFailure", code 1; with --box
      (under an X server) the message box is shown and closed from outside.
A start that fails is not a success: its exit code is 1.
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "x11"))
import xharness as x  # noqa: E402

CAPTION = x.GAME_CAPTION


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def check_window(window):
    name = x.window_name(window)
    check(name.startswith(CAPTION) and len(name) > len(CAPTION), f"caption {name!r}")
    _, _, w, h = x.client_geometry(window)
    check((w, h) == (640, 400), f"client area {w}x{h}")
    dw, dh = x.desktop_size()
    expected = ((dw - 640) >> 1, (dh - 400) >> 1)
    # The frame's extents come a little after the window maps.
    if x.has_window_manager():
        x.wait_for("the frame's extents", lambda: x.frame_extents(window) != (0, 0, 0, 0), 10)
    corner = x.outer_corner(window)
    check(corner == expected, f"outer corner {corner}, expected {expected}")
    hints = x.size_hints(window)
    check("minimum size: 640 by 400" in hints and "maximum size: 640 by 400" in hints,
          f"window can be resized: {hints}")
    icon = x.icons(window).get((32, 32))
    check(icon is not None and len(icon) == 32 * 32, f"icons {x.icon_sizes(window)}")
    # The snowman stands on a see-through background.
    see_through = sum(1 for argb in icon if argb >> 24 == 0)
    check(icon[0] >> 24 == 0 and 100 < see_through < 32 * 32 - 100,
          f"icon: {see_through} of 1024 pixels see-through, corner {icon[0]:#010x}")
    print(f"window {name!r} 640x400 at outer corner {corner}")


def quit_game(window, how):
    if how == "escape":
        x.focus(window)
        x.hold_key("Escape")
    elif how == "close":
        x.request_close(window)
    elif how == "closebox":
        # The close box at the right end of the title bar.
        cx, cy, w, _ = x.client_geometry(window)
        left, right, top, _ = x.frame_extents(window)
        check(top > 0, "no title bar")
        x.move_to(cx + w + right - top // 2 - 1, cy - top // 2)
        x.hold_button()


def test_quit(program, how, wm):
    manager = x.start_window_manager() if wm else None
    game = subprocess.Popen([program], env=x.clean_environment())
    try:
        window = x.find_window(CAPTION, process=game)
        check_window(window)
        # A quit that came too early for the game to see (focus not yet
        # given, or the key let go before the first frame) is tried again.
        code = None
        for attempt in range(1, 4):
            quit_game(window, how)
            code = x.wait_exit(game, 8)
            if code is not None:
                break
        check(code == 0, f"exit code {code} after quitting by {how}")
        print(f"quit by {how} (attempt {attempt}): exit code 0")
    finally:
        if game.poll() is None:
            game.kill()
        if manager:
            manager.terminate()


def probe_lines(probe):
    """Reads the probe's report lines as they come."""
    import queue
    import threading
    lines = queue.Queue()

    def reader():
        for line in probe.stdout:
            lines.put(line.strip())
    threading.Thread(target=reader, daemon=True).start()
    return lines


def expect_line(lines, wanted, timeout=10.0):
    """Waits for a line for which wanted(line) holds; returns it."""
    end = time.monotonic() + timeout
    seen = []
    while time.monotonic() < end:
        try:
            line = lines.get(timeout=0.1)
        except Exception:
            continue
        seen.append(line)
        if wanted(line):
            return line
    raise AssertionError(f"no such line; last lines: {seen[-8:]}")


def test_cursor(program, wm):
    manager = x.start_window_manager() if wm else None
    probe = subprocess.Popen([program], env=x.clean_environment(), stdout=subprocess.PIPE,
                             text=True)
    try:
        lines = probe_lines(probe)
        expect_line(lines, lambda s: s.startswith("ready"))
        window = x.find_window(CAPTION, process=probe)
        if wm:
            x.wait_for("the frame's extents", lambda: x.frame_extents(window) != (0, 0, 0, 0), 10)
        ox, oy = x.outer_corner(window)
        cx, cy, _, _ = x.client_geometry(window)
        dw, dh = x.desktop_size()
        # Inside, outside on every side, and the corners that matter.
        points = [(cx + 100, cy + 300), (ox - 50, oy - 40), (dw - 5, dh - 5), (cx + 500, cy + 10),
                  (5, dh - 3), (ox, oy), (cx, cy), (cx + 249, cy + 201)]
        # The probe reports changes only: without a frame the outer corner is
        # the client's, so a point equal to the one before is left out.
        points = [p for i, p in enumerate(points) if i == 0 or p != points[i - 1]]
        for px, py in points:
            x.move_to(px, py)
            want = f"cursor {px - ox} {py - oy}"
            expect_line(lines, lambda s, w=want: s == w)
        print(f"cursor measured from the outer corner ({ox}, {oy}) at {len(points)} points")

        # A press held over a pass reads once as fresh, then as held.
        x.move_to(cx + 100, cy + 300)
        x.hold_button(0.2)
        expect_line(lines, lambda s: s == "button -32767")
        expect_line(lines, lambda s: s == "button -32768")
        print("a held press reads -32767 once, then -32768")

        if wm:
            # Escape held while the focus leaves is not a let-go.
            other = subprocess.Popen(["xmessage", "-name", "focus-thief", "elsewhere"])
            try:
                thief = x.wait_for("the other window", lambda: x.run(
                    "xdotool", "search", "--onlyvisible", "--classname", "focus-thief",
                    check=False).split(), 10)
                x.focus(window)
                time.sleep(0.3)
                x.run("xdotool", "keydown", "Escape")
                time.sleep(0.2)
                x.focus(int(thief[0]))
                time.sleep(0.3)
                x.run("xdotool", "keyup", "Escape")
                time.sleep(0.3)
                check(probe.poll() is None, "Escape read as let go when the focus left")
                print("Escape held while the focus left did not quit")
            finally:
                other.kill()
        code = x.quit_by_escape(probe, window)
        check(code == 0, f"probe exit {code}")
    finally:
        if probe.poll() is None:
            probe.kill()
        if manager:
            manager.terminate()


def without_display():
    env = x.clean_environment()
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
        env.pop(name, None)
    return env


def test_nodisplay(program):
    result = subprocess.run([program], env=without_display(), capture_output=True, text=True,
                            timeout=20)
    check(result.returncode == 1, f"exit code {result.returncode}")
    check("ERROR" in result.stderr and "Cant init DirectX !" in result.stderr,
          f"stderr {result.stderr!r}")
    check("SoundFailure" not in result.stderr, "went on to the sound check")
    print("no display: 'Cant init DirectX !' on stderr, exit code 1")


def test_nosound(program, box, wm):
    if not box:
        env = without_display()
        env.update(SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="no-such-driver")
        result = subprocess.run([program], env=env, capture_output=True, text=True, timeout=20)
        check(result.returncode == 1, f"exit code {result.returncode}")
        check("ERROR" in result.stderr and "SoundFailure" in result.stderr,
              f"stderr {result.stderr!r}")
        print("no sound device: 'SoundFailure' on stderr, exit code 1")
        return
    env = x.clean_environment({"SDL_AUDIODRIVER": "no-such-driver"})
    manager = x.start_window_manager() if wm else None
    game = subprocess.Popen([program], env=env, stderr=subprocess.PIPE, text=True)
    try:
        box_window = x.find_in_tree("ERROR")
        check(x.run("xdotool", "search", "--onlyvisible", "--name", "^Yuletrain - ",
                    check=False).strip() == "", "the game window opened after the failure")
        code = None
        for _ in range(3):
            x.focus(box_window)
            x.hold_key("Return")
            code = x.wait_exit(game, 5)
            if code is not None:
                break
        check(code == 1, f"exit code {code} once the box was closed")
        print("no sound device: message box 'ERROR' shown and closed, exit code 1")
    finally:
        if game.poll() is None:
            game.kill()
        if manager:
            manager.terminate()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["quit", "cursor", "nodisplay", "nosound"])
    parser.add_argument("program")
    parser.add_argument("--by", default="escape", choices=["escape", "close", "closebox"])
    parser.add_argument("--wm", action="store_true", help="run under openbox")
    parser.add_argument("--box", action="store_true")
    args = parser.parse_args()
    if args.mode == "quit":
        test_quit(args.program, args.by, args.wm)
    elif args.mode == "cursor":
        test_cursor(args.program, args.wm)
    elif args.mode == "nodisplay":
        test_nodisplay(args.program)
    else:
        test_nosound(args.program, args.box, args.wm)


if __name__ == "__main__":
    main()
