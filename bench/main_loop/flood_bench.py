#!/usr/bin/env python3
"""The main-loop benchmark while the X server floods the game with input:
for each kind (keys, motion, crossing, clicks, focus) the benchmark's ten
seconds run with a flood of 50,000 events a second through most of them,
and its frame figures are printed with the flood's rate and the game's
resident memory before and after.

  flood_bench.py <main_loop_bench> [kind ...]   (inside an X server)
"""

import os
import subprocess
import sys
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tools", "x11"))
import flood  # noqa: E402
import xharness as x  # noqa: E402


def one(bench, kind):
    game = subprocess.Popen([bench], env=x.clean_environment(), stdout=subprocess.PIPE, text=True)
    try:
        window = x.find_window("Yuletrain - ", process=game)
        x.focus(window)
        before = x.resident_kb(game.pid)
        sender = flood.Flood(kind, window, x.client_geometry(window))
        rate = [0.0]
        thread = threading.Thread(target=lambda: rate.__setitem__(
            0, sender.run(8.5, rate=50_000, limit=10**6, stop=lambda: game.poll() is not None)))
        thread.start()
        peak = before
        while thread.is_alive():
            peak = max(peak, x.resident_kb(game.pid))
            time.sleep(0.2)
        sender.close()
        try:
            out, _ = game.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            print(f"{kind}: {rate[0]:.0f} events/s; the game had not ended 30 s after the flood")
            return
        lines = [line for line in out.splitlines() if line.startswith(("frame", "process"))]
        print(f"{kind}: {rate[0]:.0f} events/s; resident {before // 1024} MB, "
              f"at most {peak // 1024} MB during the flood")
        for line in lines:
            print("   ", line)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()


def main():
    bench = sys.argv[1]
    for kind in sys.argv[2:] or flood.KINDS:
        one(bench, kind)


if __name__ == "__main__":
    main()
