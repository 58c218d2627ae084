#!/usr/bin/env python3
"""The Windows program started with no console and no standard handles, as
from the Start menu, a shortcut or Explorer: what it says (a bad option, a
replay that cannot be read, --version) is shown in a message box as it ends,
and its exit code is the same as from a console.

  no_console_test.py <wine prefix> <win32_no_console.exe> <yuletrain.exe>
"""

import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
WINE = os.path.join(HERE, "../../tools/wine/wine.sh")
prefix, launcher, program = sys.argv[1:4]

CASES = [
    (["--frobnicate"], "unknown option '--frobnicate'", 2),
    (["--watch", "C:\\no-such-game.ytrp"], "C:\\no-such-game.ytrp cannot be read", 2),
    (["--version"], "yuletrain 1.0.0", 0),
]

failed = False
for arguments, words, code in CASES:
    done = subprocess.run([WINE, prefix, launcher, program] + arguments, capture_output=True,
                          text=True, timeout=180, stdin=subprocess.DEVNULL)
    shown = done.stdout.partition("box: ")[2]
    exit_code = re.search(r"^exit (\d+)$", done.stdout, re.M)
    ok = words in shown and exit_code is not None and int(exit_code.group(1)) == code
    print(("ok  " if ok else "BAD ") + " ".join(arguments) + ": " + repr(done.stdout[-300:]))
    failed = failed or not ok
sys.exit(1 if failed else 0)
