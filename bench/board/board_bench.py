"""The score board under load, on loopback, bounded in time:
    board_bench.py BOARD PLAYER [SECONDS]
- board reads a second and their 99th percentile (wrk), alone;
- the same while checks of five-minute games keep every core busy;
- how fast a game is checked against the time it took to play.
The board runs on SQLite in a temporary folder; games are played by the
scripted player on the board's seeds."""

import concurrent.futures
import os
import re
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../tools/board"))
from harness import Fixture, backdate, frames_of, replay_text  # noqa: E402

BOARD, PLAYER = sys.argv[1:3]
SECONDS = int(sys.argv[3]) if len(sys.argv) > 3 else 10
CORES = os.cpu_count() or 1
READ = "/api/board?period=all&limit=10"


def wrk(port, seconds):
    """(reads a second, p99 in ms) of `seconds` of wrk on the board."""
    done = subprocess.run(["wrk", "-t2", "-c32", "-d%ds" % seconds, "--latency", "--timeout", "5s",
                           "http://127.0.0.1:%d%s" % (port, READ)],
                          capture_output=True, text=True, timeout=seconds + 60, check=True)
    rate = float(re.search(r"Requests/sec:\s+([\d.]+)", done.stdout).group(1))
    p99, unit = re.search(r"\s99%\s+([\d.]+)(us|ms|s)\b", done.stdout).groups()
    errors = re.search(r"Non-2xx or 3xx responses: (\d+)", done.stdout)
    if errors:
        raise AssertionError("wrk saw refusals:\n" + done.stdout)
    return rate, float(p99) * {"us": 0.001, "ms": 1.0, "s": 1000.0}[unit]


def check_seconds(board):
    text = board.request("GET", "/metrics")[2].decode()
    return float(re.search(r"^yuletrain_board_check_seconds_sum ([\d.e+-]+)$", text, re.M).group(1))


def main():
    fixture = Fixture(BOARD, PLAYER, "sqlite")
    board = fixture.board
    try:
        for i in range(20):
            ticket, data = fixture.played(address="203.0.113.%d" % i)
            assert fixture.send(ticket, data, name="Reader %d" % i, address="203.0.113.%d" % i)[0] == 201
        rate, p99 = wrk(board.port, SECONDS)
        print("reads alone: %.0f a second, p99 %.2f ms (wrk -t2 -c32, %d s, %d cores)" % (rate, p99, SECONDS, CORES))

        # Enough five-minute games to keep every core checking through wrk.
        count = CORES * (SECONDS // 2 + 3)
        games = []
        for i in range(count):
            ticket = fixture.ticket(address="198.18.0.%d" % i)
            data = fixture.player.play(ticket["seed"], style="five-minutes")
            backdate(fixture.database, ticket["ticket"], frames_of(data) / 61 + 5)
            games.append((ticket, data))

        # One alone: the check's speed against the game's own.
        before = check_seconds(board)
        ticket, data = games.pop()
        assert fixture.send(ticket, data, address="198.18.1.1")[0] == 201
        took = check_seconds(board) - before
        played = frames_of(data) / 61
        print("a check alone: %.1f s of play in %.2f s, %.0f x real time" % (played, took, played / took))

        finished = []
        def send(i):
            ticket, data = games[i]
            status, answer = fixture.send(ticket, data, address="198.18.2.%d" % i)
            finished.append((time.monotonic(), status))
        started = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(len(games)) as pool:
            for i in range(len(games)):
                pool.submit(send, i)
            time.sleep(1)
            rate, p99 = wrk(board.port, SECONDS)
            wrk_end = time.monotonic()
        last = max(t for t, _ in finished)
        checked_seconds = len(finished) * frames_of(games[0][1]) / 61
        print("reads beside %d checks (%d cores busy until %.1f s after wrk ended): %.0f a second, p99 %.2f ms"
              % (len(games), CORES, last - wrk_end, rate, p99))
        print("checks under load: %.0f s of play in %.1f s of wall time on %d cores: %.0f x real time a core"
              % (checked_seconds, last - started, CORES, checked_seconds / (last - started) / CORES))
        print("statuses of the checked games: %s" % sorted({s for _, s in finished}))
    finally:
        fixture.close()


if __name__ == "__main__":
    main()
