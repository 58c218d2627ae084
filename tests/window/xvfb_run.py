#!/usr/bin/env python3
"""Runs a command inside a fresh Xvfb of its own, 1024 x 768 x 24 (or the
depth given):
  xvfb_run.py [--depth N] <command> [args...]
The server picks a free display number itself (-displayfd), so any number of
these can start side by side on one machine without taking each other's
display, which `xvfb-run -a` cannot promise. The command finds the server's
process id in YULE_XVFB_PID, to stop or end the server under a client."""

import os
import subprocess
import sys


def main():
    command = sys.argv[1:]
    depth = "24"
    if command[:1] == ["--depth"] and len(command) > 1:
        depth, command = command[1], command[2:]
    if not command:
        sys.exit("usage: xvfb_run.py [--depth N] <command> [args...]")
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x" + depth, "-nolisten", "tcp",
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
