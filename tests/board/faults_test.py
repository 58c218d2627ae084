"""The board under faults, with real databases:
    faults_test.py BOARD PLAYER sqlite|postgresql
- kill -9 during a burst of sends, then a restart: every game answered
  "taken" is there, whole, and the database is sound;
- (PostgreSQL) the database stopped and started again under load: requests
  fail cleanly while it is away and succeed again once it is back."""

import concurrent.futures
import json
import os
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../tools/board"))
from harness import Fixture, backdate, frames_of, replay_text, wait_for  # noqa: E402

BOARD, PLAYER, KIND = sys.argv[1:4]
BURST = 24


class Faults(unittest.TestCase):
    def setUp(self):
        self.fixture = Fixture(BOARD, PLAYER, KIND)

    def tearDown(self):
        self.fixture.close()

    def games(self, count):
        games = []
        for i in range(count):
            ticket = self.fixture.ticket(address="203.0.113.%d" % (i // 20))
            data = self.fixture.player.play(ticket["seed"])
            backdate(self.fixture.database, ticket["ticket"], frames_of(data) / 61 + 5)
            games.append((ticket, data))
        return games

    def test_every_game_answered_taken_survives_a_kill(self):
        games = self.games(BURST)
        board = self.fixture.board
        taken, lock = [], threading.Lock()
        killed = threading.Event()

        def send(i):
            ticket, data = games[i]
            body = {"ticket": ticket["ticket"], "name": "Burst %d" % i, "replay": replay_text(data),
                    "host": "linux"}
            try:
                status, _, answer = board.request("POST", "/api/games", body,
                                                   address="203.0.113.%d" % (100 + i), timeout=30)
            except OSError:
                return  # cut off by the kill: no answer, no promise
            if status == 201:
                with lock:
                    taken.append((json.loads(answer)["id"], data))
                    if len(taken) == BURST // 3:
                        killed.set()

        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            for i in range(BURST):
                pool.submit(send, i)
            killed.wait(60)
            board.stop(kill=True)
        self.assertGreaterEqual(len(taken), BURST // 3)
        board.start()
        for game_id, data in taken:
            status, _, replay = board.request("GET", "/api/games/" + game_id)
            self.assertEqual((status, replay), (200, data), game_id)
        _, listed = board.json("GET", "/api/board?period=all&limit=100")
        self.assertTrue({g for g, _ in taken} <= {g["id"] for g in listed["games"]})
        if KIND == "sqlite":
            self.assertEqual(self.fixture.database.sql("PRAGMA integrity_check"), "ok")
        # Nothing half-written: every game kept has spent its ticket.
        self.assertEqual(self.fixture.database.sql(
            "SELECT COUNT(*) FROM games g JOIN tickets t ON t.seed = g.seed WHERE t.used = 0"), "0")

    @unittest.skipUnless(KIND == "postgresql", "PostgreSQL's own restart")
    def test_requests_fail_cleanly_while_the_database_is_away(self):
        board, database = self.fixture.board, self.fixture.database
        outcomes, stop = [], threading.Event()

        def load():
            n = 0
            while not stop.is_set():
                n += 1
                try:
                    status, _, body = board.request("POST", "/api/tickets", address="203.0.113.%d" % (n % 250),
                                                     timeout=20)
                    outcomes.append((time.monotonic(), status, json.loads(body).get("error")))
                except OSError as error:
                    outcomes.append((time.monotonic(), None, str(error)))
                time.sleep(0.01)

        loader = threading.Thread(target=load)
        loader.start()
        try:
            wait_for("tickets under load", lambda: len(outcomes) > 20, 30)
            database.stop()
            away = time.monotonic()
            wait_for("refusals while PostgreSQL is away",
                     lambda: sum(1 for t, s, _ in outcomes if t > away and s == 503) > 5, 60)
            database.start()
            back = time.monotonic()
            wait_for("tickets again", lambda: any(t > back and s == 201 for t, s, _ in outcomes), 60)
        finally:
            stop.set()
            loader.join()
        during = [(s, e) for t, s, e in outcomes if away < t < back]
        self.assertTrue(all(s in (201, 503) for s, _ in during), during)
        self.assertTrue(all(e == "busy" for s, e in during if s == 503), during)
        self.assertEqual(board.request("GET", "/healthz")[0], 200)
        ticket, data = self.games(1)[0]
        self.assertEqual(self.fixture.send(ticket, data)[0], 201)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
