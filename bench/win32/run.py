#!/usr/bin/env python3
"""The Windows bench, in one run beside the Linux figures:
  - the heaviest title and gameplay frames, the Windows build under Wine
    against the native build (medians of five);
  - the real programs on the title screen: processor time at the frame cap
    over ten seconds (under Wine, the program's and Wine's server's), and
    the time from launch to the first title frame on screen (best of three).

  ninja run_win32_bench     (in a native build), or, inside an X server,
  run.py <native yule_bench> <frames_win32.exe> <yuletrain> <yuletrain.exe> <work folder>
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tools", "x11"))
sys.path.insert(0, os.path.join(here, "..", "..", "tools", "wine"))
import xharness as x  # noqa: E402
from wine_sound import asound_config  # noqa: E402

WINE = os.path.join(here, "..", "..", "tools", "wine", "wine.sh")
WINE_PREFIX_SCRIPT = os.path.join(here, "..", "..", "tools", "wine", "wine_prefix.sh")
CPU_SECONDS = 10.0
LAUNCHES = 3
TICKS = os.sysconf("SC_CLK_TCK")


def native_frames(yule_bench):
    out = subprocess.run(
        [yule_bench, "--benchmark_filter=BM_Heaviest", "--benchmark_format=json",
         "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
        check=True, capture_output=True, text=True, timeout=300).stdout
    micro = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
    times = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            times["title" if "Title" in b["name"] else "gameplay"] = b["real_time"] * micro[b["time_unit"]]
    return times


def wine_frames(frames_exe, prefix, workdir):
    log = os.path.join(workdir, "frames.log")
    with open(log, "w") as f:
        subprocess.run([WINE, prefix, frames_exe], stdout=f, stderr=subprocess.DEVNULL,
                       check=True, timeout=300)
    times = {}
    with open(log) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[0] == "frame":
                times[parts[1]] = float(parts[2])
    return times


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def wine_server(prefix):
    """The pid of the Wine server of our prefix, found by its environment."""
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/cmdline", "rb") as f:
                if b"wineserver" not in f.read():
                    continue
            with open(f"/proc/{name}/environ", "rb") as f:
                if b"WINEPREFIX=" + prefix.encode() + b"\0" in f.read() + b"\0":
                    return int(name)
        except OSError:
            pass
    return None


def title_on_screen(window):
    try:
        image = x.WindowImage(window, 640, 400, step=8)
    except AssertionError:
        return False
    return image.count((300, 10, 630, 90), lambda p: min(p) > 180) > 20


def launch(command, env):
    """Starts the program; returns it, its window and the seconds from the
    start to the first title frame on screen."""
    started = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    window = x.find_window(x.GAME_CAPTION, process=process, timeout=60)
    x.wait_for("the first title frame", lambda: title_on_screen(window), 60, interval=0.005)
    return process, window, time.monotonic() - started


def end(process, window):
    x.request_close(window)
    if x.wait_exit(process, 15) is None:
        process.kill()
        process.wait()


def measure(command, env, server=None):
    """Launch times (best of LAUNCHES) and, on the last launch, the share of
    one core the program (and the server) took over CPU_SECONDS."""
    launches = []
    for attempt in range(LAUNCHES):
        process, window, seconds = launch(command, env)
        launches.append(seconds)
        if attempt < LAUNCHES - 1:
            end(process, window)
    time.sleep(2.0)  # past the start-up's own work
    pid_server = server() if server else None
    before = (time.monotonic(), cpu_ticks(process.pid),
              cpu_ticks(pid_server) if pid_server else 0)
    time.sleep(CPU_SECONDS)
    after = (time.monotonic(), cpu_ticks(process.pid),
             cpu_ticks(pid_server) if pid_server else 0)
    end(process, window)
    wall = after[0] - before[0]
    game = (after[1] - before[1]) / TICKS / wall * 100
    served = (after[2] - before[2]) / TICKS / wall * 100 if pid_server else None
    return min(launches), game, served


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    yule_bench, frames_exe, linux_program, windows_program, workdir = sys.argv[1:]
    os.makedirs(workdir, exist_ok=True)
    prefix = os.path.join(workdir, "wine")
    subprocess.run([WINE_PREFIX_SCRIPT, "start", prefix], check=True, timeout=300)
    manager = x.start_window_manager()
    home = tempfile.mkdtemp(prefix="yuletrain-bench-")
    try:
        native = native_frames(yule_bench)
        wine = wine_frames(frames_exe, prefix, workdir)

        with open(os.path.join(home, ".asoundrc"), "w") as f:
            f.write(asound_config(os.path.join(workdir, "sound.raw")))
        linux_env = x.clean_environment({"SDL_AUDIODRIVER": "dummy",
                                         "XDG_DATA_HOME": home}, settled=True)
        wine_env = dict(os.environ, HOME=home)
        linux = measure([linux_program], linux_env)
        windows = measure([WINE, prefix, windows_program], wine_env, lambda: wine_server(prefix))
    finally:
        manager.terminate()
        subprocess.run([WINE_PREFIX_SCRIPT, "end", prefix], timeout=60)
        shutil.rmtree(home, ignore_errors=True)

    print("| What | Linux | Windows under Wine | Goal |")
    print("|---|---|---|---|")
    for name in ("title", "gameplay"):
        ratio = wine[name] / native[name]
        print(f"| Heaviest {name} frame | {native[name] / 1000:.2f} ms | "
              f"{wine[name] / 1000:.2f} ms, {ratio:.2f} x | within 1.5 x |")
    print(f"| Title screen at the cap, CPU of one core | {linux[1]:.1f} % | "
          f"{windows[1]:.1f} % (+ {windows[2]:.1f} % Wine's server) | |")
    print(f"| Launch to the first title frame, best of {LAUNCHES} | {linux[0]:.2f} s | "
          f"{windows[0]:.2f} s | |")


if __name__ == "__main__":
    main()
