#!/usr/bin/env python3
"""A long unattended session, for the sanitizer build (not part of ctest):
games started one after another from the title screen, with jumps, each left
to end in "Game Over" and the fade back to the title; resident memory sampled
every 10 s. Passes when memory stays flat after the first minute (within
5 MB of where it was then), the program ends with code 0 on a close request,
and standard error holds no sanitizer report.

  python3 tools/x11/xvfb_run.py python3 tests/e2e/soak.py <yuletrain> [--minutes 10]

Run the sanitizer build with LSAN_OPTIONS=suppressions=tests/lsan.supp and a
small ASan quarantine (ASAN_OPTIONS=quarantine_size_mb=16): the quarantine
keeps freed memory back on purpose, up to 256 MB by default, which would
read as growth. SDL's dummy audio driver, so no file grows.
"""

import argparse
import os
import subprocess
import sys
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "window"))
sys.path.insert(0, os.path.join(here, "..", "..", "tools", "x11"))
import xharness as x  # noqa: E402

CAPTION = "Yuletrain - "
SAMPLE_SECONDS = 10
# Growth allowed after the first minute (caches and the sanitizer's
# quarantine fill up in it).
WARM_UP_SECONDS = 60
FLAT_KB = 5 * 1024
REPORTS = ("AddressSanitizer", "LeakSanitizer", "runtime error", "ThreadSanitizer")


def light(p):
    return min(p) > 180


class Session:
    def __init__(self, program):
        self.process = subprocess.Popen([program], env=x.clean_environment(),
                                        stderr=subprocess.PIPE, text=True)
        self.stderr = []
        threading.Thread(target=self._read_stderr, daemon=True).start()
        self.window = x.find_window(CAPTION, process=self.process, timeout=60)
        self.cx, self.cy, _, _ = x.client_geometry(self.window)

    def _read_stderr(self):
        for line in self.process.stderr:
            self.stderr.append(line)

    def image(self):
        return x.WindowImage(self.window, 640, 400, step=8)

    def title_shown(self):
        return self.image().count((300, 10, 630, 90), light) > 1500 // 64

    def game_shown(self):
        image = self.image()
        return (image.count((0, 300, 640, 316), light) > 4000 // 64
                and image.count((300, 10, 630, 90), light) <= 1500 // 64)

    def move(self, gx, gy):
        # No window manager: the outer corner is the client area's.
        x.run("xdotool", "mousemove", str(self.cx + gx), str(self.cy + gy))

    def resident_kb(self):
        return x.resident_kb(self.process.pid)


def play(session, deadline, samples):
    games = jumps = 0
    next_sample = time.monotonic()

    def sample():
        nonlocal next_sample
        if time.monotonic() >= next_sample:
            samples.append((time.monotonic(), session.resident_kb()))
            next_sample += SAMPLE_SECONDS

    while time.monotonic() < deadline:
        x.wait_for("the title screen", lambda: sample() or session.title_shown(), 120, 0.2)
        session.move(100, 330)
        x.press_until("the title to fade", lambda: sample() or not session.title_shown())
        x.wait_for("the game", lambda: sample() or session.game_shown(), 30, 0.2)
        # A few jumps: the cursor swept along the line of Santas.
        for _ in range(4):
            for gx in range(40, 330, 24):
                session.move(gx, 290)
            jumps += 1
            session.move(600, 60)
            sample()
            time.sleep(1.0)
        # Then left alone until the game is over and the title is back.
        x.wait_for("the title after game over",
                   lambda: sample() or session.title_shown(), 120, 0.5)
        games += 1
    return games, jumps


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--minutes", type=float, default=10.0)
    args = parser.parse_args()
    session = Session(args.program)
    samples = []
    try:
        start = time.monotonic()
        games, jumps = play(session, start + args.minutes * 60, samples)
        x.request_close(session.window)
        code = x.wait_exit(session.process, 60)
        time.sleep(0.5)  # the reader thread takes the last lines
    finally:
        if session.process.poll() is None:
            session.process.kill()
    warm = [kb for at, kb in samples if at - start >= WARM_UP_SECONDS]
    first = warm[0] if warm else samples[-1][1]
    print(f"{games} games, {jumps} sweeps of the cursor over the Santas, {len(samples)} samples over {(samples[-1][0] - start) / 60:.1f} min")
    print("resident kB every 10 s: " + " ".join(str(kb) for _, kb in samples))
    print(f"at start {samples[0][1]} kB; after the first minute {first} kB, then lowest "
          f"{min(warm or [first])} kB, highest {max(warm or [first])} kB, last {samples[-1][1]} kB")
    reports = [line for line in session.stderr if any(r in line for r in REPORTS)]
    print(f"exit code {code}; sanitizer report lines: {len(reports)}")
    for line in reports[:20]:
        print("   ", line.rstrip())
    ok = (code == 0 and not reports and games > 0
          and max(warm or [first]) - first <= FLAT_KB)
    print("soak: " + ("passed" if ok else "FAILED"))
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
