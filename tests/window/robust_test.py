#!/usr/bin/env python3
"""The game against a hostile desktop, in a real window under Xvfb (SDL's
dummy audio driver, so nothing grows on disk):

  robust_test.py flood --kind keys|motion|crossing|clicks|focus [--by close|escape] <yuletrain>
      100,000 input events, at 50,000 a second or as fast as a busy machine
      takes them; a close request (or Escape let go) once half are sent ends
      the game promptly with code 0, the flood still going, and resident
      memory stays within 5 MB of where it was.
  robust_test.py gone --how destroy|kill|server <yuletrain>
      the window destroyed by another client, the connection cut by the
      server, or the server killed: exit code 1, one line on standard
      error, no crash.
  robust_test.py destroyed --runs N <yuletrain>
      under openbox and two processes that keep both cores busy, the window
      destroyed by another client N times over, at once after the title
      shows: every run ends with code 1 within 1 s (none still alive 3 s
      on), and the kept best score is left as it was.
  robust_test.py signal --sig TERM|INT|HUP <yuletrain>
      the signal ends the game in order: exit code 0, nothing on stderr.
  robust_test.py frozen <yuletrain>
      the X server stopped, then SIGTERM: the game ends within 2 s, code 0.
  robust_test.py depth --depth 8|15|16|24|30 <yuletrain>
      (under `xvfb_run.py --depth N`) the title screen shows in the window's
      own pixels; at 8 bits the game says it cannot show and exits 1.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "x11"))
import flood  # noqa: E402
import xharness as x  # noqa: E402
from window_test import CAPTION, check  # noqa: E402

FLOOD_RATE = 50_000
FLOOD_SECONDS = 2.0
# A loaded machine sends the flood slower than its rate: it lasts longer
# then, up to this, rather than end before the quit is sent.
FLOOD_LIMIT_SECONDS = 60.0
# Measured at about 70 ms from the request to the process's end (shutdown
# included); the limit leaves room for a busy machine.
QUIT_LIMIT = 1.0
MEMORY_LIMIT_KB = 5 * 1024


def light(p):
    return min(p) > 180


class Game:
    def __init__(self, program, env=None):
        self.process = subprocess.Popen([program], env=x.clean_environment(env, settled=True),
                                        stderr=subprocess.PIPE, text=True)
        self.window = x.find_window(CAPTION, process=self.process)
        self.area = x.client_geometry(self.window)
        self.stderr = ""

    def title_shown(self):
        """The light lettering of the name, top right, in the window's pixels."""
        image = x.WindowImage(self.window, 640, 400)
        return image.count((300, 10, 630, 90), light) > 1500 // 16

    def wait_title(self):
        x.wait_for("the title screen", self.title_shown, timeout=20)

    def resident_kb(self):
        return x.resident_kb(self.process.pid)

    def wait_end(self, timeout):
        """Seconds until the process ended, or None; collects its stderr."""
        start = time.monotonic()
        try:
            self.stderr = self.process.communicate(timeout=timeout)[1]
        except subprocess.TimeoutExpired:
            return None
        return time.monotonic() - start

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.communicate()

    def check_no_crash(self):
        for sign in ("Segmentation", "AddressSanitizer", "LeakSanitizer", "runtime error",
                     "X Error", "XIO"):
            check(sign not in self.stderr, f"{sign!r} on stderr: {self.stderr!r}")


def test_flood(program, kind, how):
    game = Game(program)
    try:
        x.focus(game.window)
        game.wait_title()
        before = game.resident_kb()
        sender = flood.Flood(kind, game.window, game.area)
        rate = [0.0]
        thread = threading.Thread(target=lambda: rate.__setitem__(0, sender.run(
            FLOOD_LIMIT_SECONDS, rate=FLOOD_RATE, limit=int(FLOOD_RATE * FLOOD_SECONDS),
            stop=lambda: game.process.poll() is not None)))
        thread.start()
        peak = before
        # Halfway through, by the count of events sent.
        x.wait_for("half the flood", lambda: sender.sent >= FLOOD_RATE * FLOOD_SECONDS / 2
                   or not thread.is_alive(), timeout=FLOOD_LIMIT_SECONDS, interval=0.01)
        peak = max(peak, game.resident_kb())
        check(thread.is_alive(), "the flood ended before the quit was sent")
        if how == "close":
            x.request_close(game.window)
        else:
            # Held as a player holds it, over several frames.
            x.run("xdotool", "keydown", "Escape")
            time.sleep(0.15)
            x.run("xdotool", "keyup", "Escape")
        sent_at = time.monotonic()
        while game.process.poll() is None and time.monotonic() - sent_at < 10:
            peak = max(peak, game.resident_kb())
            time.sleep(0.01)
        ended = game.wait_end(10)
        thread.join()
        sender.close()
        check(ended is not None, f"the game still ran 10 s after the {how} during a {kind} flood")
        took = time.monotonic() - sent_at
        print(f"{kind} flood at {rate[0]:.0f} events/s: {how} ended the game after {took:.3f} s; "
              f"resident {before} kB, at most {peak} kB")
        check(game.process.returncode == 0, f"exit code {game.process.returncode}")
        check(took < QUIT_LIMIT, f"{how} took {took:.3f} s")
        check(peak - before <= MEMORY_LIMIT_KB, f"resident memory grew by {peak - before} kB")
        game.check_no_crash()
    finally:
        game.stop()


def test_gone(program, how):
    game = Game(program)
    try:
        game.wait_title()
        if how == "destroy":
            x.run("xdotool", "windowclose", str(game.window))
        elif how == "kill":
            x.run("xdotool", "windowkill", str(game.window))
        else:
            os.kill(int(os.environ["YULE_XVFB_PID"]), signal.SIGKILL)
        ended = game.wait_end(10)
        check(ended is not None, f"the game still ran 10 s after the window went ({how})")
        lines = game.stderr.strip().splitlines()
        print(f"window gone ({how}): exit code {game.process.returncode} after {ended:.3f} s, "
              f"stderr {lines}")
        check(game.process.returncode == 1, f"exit code {game.process.returncode}")
        check(len(lines) == 1 and "ending" in lines[0], f"stderr {game.stderr!r}")
        game.check_no_crash()
    finally:
        game.stop()


# A run still alive this long after its window went is hung.
HUNG_AFTER = 3.0
KEPT_BEST = 4321


def busy_cores(count=2):
    """Processes that keep `count` cores busy until ended."""
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(count)]


def test_destroyed(program, runs):
    manager = x.start_window_manager()
    data_home = tempfile.mkdtemp(prefix="yuletrain-data-")
    best = os.path.join(data_home, "yuletrain", "best-score")
    os.makedirs(os.path.dirname(best))
    with open(best, "w") as f:
        f.write(f"{KEPT_BEST}\n")
    load = busy_cores()
    took = []
    try:
        for run in range(runs):
            game = Game(program, {"XDG_DATA_HOME": data_home})
            try:
                game.wait_title()
                check(x.window_name(game.window).endswith(f"best {KEPT_BEST}"),
                      f"caption {x.window_name(game.window)!r}")
                # Timed from the server's taking the request, not from a tool's start.
                x.destroy_window(game.window)
                ended = game.wait_end(HUNG_AFTER)
                check(ended is not None, f"run {run}: still alive {HUNG_AFTER} s after its window "
                      "was destroyed")
                lines = game.stderr.strip().splitlines()
                check(game.process.returncode == 1,
                      f"run {run}: exit code {game.process.returncode}")
                check(len(lines) == 1 and "gone" in lines[0], f"run {run}: stderr {game.stderr!r}")
                game.check_no_crash()
                with open(best) as f:
                    check(f.read() == f"{KEPT_BEST}\n", f"run {run}: the kept best changed")
                took.append(ended)
            finally:
                game.stop()
    finally:
        for burner in load:
            burner.kill()
            burner.wait()
        manager.terminate()
        manager.wait()
        shutil.rmtree(data_home, ignore_errors=True)
    took.sort()
    median = took[len(took) // 2]
    print(f"window destroyed {runs} times under load: every run ended with code 1, in "
          f"{took[0] * 1000:.0f} ms at least, {median * 1000:.0f} ms median, "
          f"{took[-1] * 1000:.0f} ms at most; the kept best stayed {KEPT_BEST}")
    check(took[-1] < QUIT_LIMIT, f"slowest {took[-1]:.3f} s")


def test_signal(program, name):
    game = Game(program)
    try:
        game.wait_title()
        game.process.send_signal(getattr(signal, "SIG" + name))
        ended = game.wait_end(10)
        check(ended is not None, f"the game still ran 10 s after SIG{name}")
        print(f"SIG{name}: exit code {game.process.returncode} after {ended:.3f} s")
        check(game.process.returncode == 0, f"exit code {game.process.returncode}")
        check(game.stderr == "", f"stderr {game.stderr!r}")
    finally:
        game.stop()


def test_frozen(program):
    server = int(os.environ["YULE_XVFB_PID"])
    game = Game(program)
    try:
        game.wait_title()
        os.kill(server, signal.SIGSTOP)
        try:
            # Long enough for the game to be waiting on the server.
            time.sleep(0.2)
            game.process.send_signal(signal.SIGTERM)
            ended = game.wait_end(10)
        finally:
            os.kill(server, signal.SIGCONT)
        check(ended is not None, "the game still ran 10 s after SIGTERM with the server stopped")
        print(f"server stopped, SIGTERM: exit code {game.process.returncode} after {ended:.3f} s, "
              f"stderr {game.stderr.strip()!r}")
        check(game.process.returncode == 0, f"exit code {game.process.returncode}")
        check(ended < 2.0, f"took {ended:.3f} s")
    finally:
        game.stop()


def test_depth(program, depth):
    if depth < 15:
        env = x.clean_environment(settled=True)
        result = subprocess.run([program], env=env, capture_output=True, text=True, timeout=30)
        print(f"depth {depth}: exit code {result.returncode}, stderr {result.stderr.strip()!r}")
        check(result.returncode == 1, f"exit code {result.returncode}")
        check(f"{depth} bits" in result.stderr, f"stderr {result.stderr!r}")
        return
    game = Game(program)
    try:
        game.wait_title()
        image = x.WindowImage(game.window, 640, 400)
        check(image.depth == depth, f"window depth {image.depth}")
        # Not one flat colour: the picture, its sky and its lettering.
        colours = {tuple(c >> 5 for c in p) for p in image.pixels.values()}
        check(len(colours) > 8, f"only {len(colours)} colours shown")
        print(f"depth {depth}: the title screen shows, {len(colours)} colour cells")
        x.request_close(game.window)
        check(game.wait_end(10) is not None and game.process.returncode == 0,
              f"exit code {game.process.returncode}")
    finally:
        game.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["flood", "gone", "destroyed", "signal", "frozen",
                                         "depth"])
    parser.add_argument("program")
    parser.add_argument("--kind", choices=flood.KINDS, default="keys")
    parser.add_argument("--by", choices=["close", "escape"], default="close")
    parser.add_argument("--how", choices=["destroy", "kill", "server"], default="destroy")
    parser.add_argument("--sig", choices=["TERM", "INT", "HUP"], default="TERM")
    parser.add_argument("--depth", type=int, default=24)
    parser.add_argument("--runs", type=int, default=20)
    args = parser.parse_args()
    if args.mode == "flood":
        test_flood(args.program, args.kind, args.by)
    elif args.mode == "gone":
        test_gone(args.program, args.how)
    elif args.mode == "destroyed":
        test_destroyed(args.program, args.runs)
    elif args.mode == "signal":
        test_signal(args.program, args.sig)
    elif args.mode == "frozen":
        test_frozen(args.program)
    else:
        test_depth(args.program, args.depth)


if __name__ == "__main__":
    main()
