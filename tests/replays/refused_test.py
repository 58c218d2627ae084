#!/usr/bin/env python3
"""What --check and --watch say of replays they cannot play, made from a kept
one: exit code 2 and a clear line for a foreign, future, truncated or damaged
file or link, before any window opens; 1 and the second it happened in for a
replay that goes its own way; 0 for the same game as a link.

  refused_test.py <yuletrain> <replay> <work folder>
"""

import base64
import os
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../tools"))
from replay_bytes import with_sum  # noqa: E402


def resummed(data):
    return with_sum(data[:-4])


def link(data):
    return "#replay=" + base64.urlsafe_b64encode(zlib.compress(data)).decode().rstrip("=")


def main():
    program, replay, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    good = open(replay, "rb").read()
    version_length = good[6]
    checks_at = len(good) - 4 - 4 * ((struct.unpack_from("<I", good, 11 + version_length)[0]) // 61)
    astray = bytearray(good)
    astray[checks_at] ^= 1
    cases = [
        ("foreign", b"GIF89a" + good[6:], 2, "is not a Yuletrain replay"),
        ("future", good[:4] + b"\x02\x00" + good[6:], 2, "was made by a newer Yuletrain"),
        ("truncated", good[:len(good) // 2], 2, "is truncated"),
        ("damaged", good[:20] + bytes([good[20] ^ 0x40]) + good[21:], 2, "is damaged"),
        ("astray", resummed(bytes(astray)), 1, "went its own way in second 1"),
    ]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", DISPLAY="")
    failures = []

    def expect(args, code, says):
        done = subprocess.run([program] + args, env=env, capture_output=True, text=True, timeout=120)
        if done.returncode != code or says not in done.stderr + done.stdout:
            failures.append(f"{args}: code {done.returncode}, said {done.stderr.strip()!r}; "
                            f"wanted {code} and {says!r}")

    for name, data, code, says in cases:
        path = os.path.join(work, name + ".ytrp")
        with open(path, "wb") as f:
            f.write(data)
        expect(["--check", path], code, says)
        if code == 2:
            expect(["--watch", path], 2, says)
    expect(["--check", os.path.join(work, "missing.ytrp")], 2, "cannot be read")
    expect(["--check", link(good)], 0, "score ")
    expect(["--watch", link(good)[:-8]], 2, "the replay's link")
    expect(["--watch", "https://example.org/yuletrain/" + link(good[:-1])], 2, "is truncated")
    # A good replay whose answer cannot be written is not a success.
    with open("/dev/full", "w") as full:
        done = subprocess.run([program, "--check", replay], env=env, stdout=full,
                              stderr=subprocess.PIPE, text=True, timeout=120)
    if done.returncode != 1 or "cannot write" not in done.stderr:
        failures.append(f"--check into a full disk: code {done.returncode}, "
                        f"said {done.stderr.strip()!r}; wanted 1 and 'cannot write'")
    if failures:
        sys.exit("FAILED:\n" + "\n".join(failures))
    print("refused replays: each said so with the right code")


if __name__ == "__main__":
    main()
