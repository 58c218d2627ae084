#!/usr/bin/env python3
"""The kept replays played by the Windows build under Wine: one game with
the Linux and browser builds.

  replays_test.py <wine prefix> <replay_hashes.exe> <yuletrain.exe> <name>.ytrp...

  1. replay_hashes.exe gives, for every kept replay, the records' and the
     screen's hash at every second and the final score and frame count
     written in its .hashes (made by the Linux build);
  2. yuletrain.exe --check plays each to its recorded end: exit code 0 and
     the .hashes' own score and frame count;
  3. links: a whole link is checked as its file is (zlib, as the page packs
     it); one cut short is refused with code 2 and says so.
"""

import base64
import os
import re
import subprocess
import sys
import zlib

WINE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "wine", "wine.sh")
failures = []


def run(prefix, *args):
    done = subprocess.run([WINE, prefix, *args], capture_output=True, text=True,
                          stdin=subprocess.DEVNULL, timeout=240)
    return done.returncode, done.stdout + done.stderr


def expect(what, ok, said):
    if not ok:
        failures.append(f"{what}: {said.strip()!r}")


def link(data):
    return "#replay=" + base64.urlsafe_b64encode(zlib.compress(data, 9)).decode().rstrip("=")


def main():
    if len(sys.argv) < 5:
        sys.exit("usage: replays_test.py <wine prefix> <replay_hashes.exe> <yuletrain.exe> "
                 "<name>.ytrp...")
    prefix, hashes_program, program = sys.argv[1:4]
    replays = sys.argv[4:]

    code, said = run(prefix, hashes_program, *replays)
    alike = said.count(": alike")
    expect("replay_hashes.exe: the same hashes as the Linux build's",
           code == 0 and alike == len(replays), said)
    print(f"replay_hashes.exe: {alike} of {len(replays)} replays alike, every second and the end")

    for replay in replays:
        with open(replay[: replay.rfind(".")] + ".hashes") as f:
            end = re.search(r"^end frames (\d+) score (\d+)", f.read(), re.M)
        code, said = run(prefix, program, "--check", replay)
        expect(f"--check {replay}: code {code}",
               code == 0 and f"score {end[2]} frames {end[1]}" in said, said)
    print(f"--check: each of the {len(replays)} replays to its end, with the Linux build's score")

    with open(replays[0], "rb") as f:
        data = f.read()
    whole = "https://example.org/yuletrain/" + link(data)
    code, said = run(prefix, program, "--check", whole)
    expect(f"--check of a link: code {code}", code == 0 and "score " in said, said)
    code, said = run(prefix, program, "--watch", link(data)[:-8])
    expect(f"--watch of a link cut short: code {code}",
           code == 2 and "the replay's link is damaged or cut short" in said, said)
    print("links: a whole link checks; one cut short is refused with code 2")

    if failures:
        sys.exit("FAILED:\n" + "\n".join(failures))
    print("the kept replays under Wine: one game with Linux's")


if __name__ == "__main__":
    main()
