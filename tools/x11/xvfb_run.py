#!/usr/bin/env python3
"""Runs a command inside a fresh Xvfb of its own, 1024 x 768 x 24 unless
--screen or --depth say otherwise:
  xvfb_run.py [--screen WIDTHxHEIGHT] [--depth N] <command> [args...]
The server picks a free display number itself (-displayfd), so any number of
these can start side by side on one machine without taking each other's
display, which `xvfb-run -a` cannot promise. The command finds the server's
process id in YULE_XVFB_PID, to stop or end the server under a client."""

import os
import subprocess
import sys


def main():
    command = sys.argv[1:]
    size, depth = "1024x768", "24"
    while command[:1] in (["--screen"], ["--depth"]) and len(command) >= 2:
        if command[0] == "--screen":
            size = command[1]
        else:
            depth = command[1]
        command = command[2:]
    if (not command or "x" not in size or not depth.isdigit()
            or not all(part.isdigit() for part in size.split("x", 1))):
        sys.exit("usage: xvfb_run.py [--screen WIDTHxHEIGHT] [--depth N] <command> [args...]")
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x" + depth, "-nolisten", "tcp",
         "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    if not number:
        server.kill()
        sys.exit("Xvfb did not start")
    env = dict(os.environ, DISPLAY=":" + number, YULE_XVFB_PID=str(server.pid))
    env.pop("WAYLAND_DISPLAY", None)
    try:
        code = subprocess.call(command, env=env)
    finally:
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
    sys.exit(code)


if __name__ == "__main__":
    main()
