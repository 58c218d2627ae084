"""The board's API against a real board and a real database:
    api_test.py BOARD PLAYER sqlite|postgresql
Each case speaks from an address of its own (the board trusts the proxy's
X-Forwarded-For here), so that the allowances of one do not touch another."""

import json
import os
import re
import shutil
import subprocess
import sys
import unittest
import urllib.parse

sys.path[:0] = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../tools" + sub) for sub in ("/board", "")]
from harness import Board, Fixture, backdate, replay_text  # noqa: E402
from replay_bytes import frames_of, long_replay, varint, with_sum  # noqa: E402

BOARD, PLAYER, KIND = sys.argv[1:4]
fixture = None


def setUpModule():
    global fixture
    fixture = Fixture(BOARD, PLAYER, KIND)


def tearDownModule():
    fixture.close()


class Address:
    n = 0

    @classmethod
    def next(cls):
        cls.n += 1
        return "198.51.100.%d" % cls.n


class Taken(unittest.TestCase):
    def test_a_game_sent_with_its_ticket_is_on_the_board_and_can_be_watched(self):
        address = Address.next()
        ticket, data = fixture.played(address, style="insect")
        self.assertRegex(ticket["expires"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        self.assertTrue(0 <= ticket["seed"] <= 0xFFFFFFFF)
        status, taken = fixture.send(ticket, data, name="Zoë Ünal", host="web", address=address)
        self.assertEqual(status, 201, taken)
        self.assertGreater(taken["score"], 0)
        for period in ("day", "week", "all"):
            status, board = fixture.board.json("GET", "/api/board?period=%s&limit=100" % period)
            self.assertEqual(status, 200)
            rows = [g for g in board["games"] if g["id"] == taken["id"]]
            self.assertEqual(len(rows), 1, period)
            self.assertEqual((rows[0]["name"], rows[0]["score"], rows[0]["host"]),
                             ("Zoë Ünal", taken["score"], "web"))
            self.assertEqual([g["place"] for g in board["games"]], list(range(1, len(board["games"]) + 1)))
            scores = [g["score"] for g in board["games"]]
            self.assertEqual(scores, sorted(scores, reverse=True))
        status, headers, replay = fixture.board.request("GET", "/api/games/" + taken["id"])
        self.assertEqual((status, replay), (200, data))
        self.assertEqual(headers["Content-Type"], "application/octet-stream")

    def test_a_game_whatever_version_text_it_carries(self):
        # The version is the recording program's own words, not the board's:
        # none at all, or words with spaces, are still a game.
        for version in (b"", b"1.0 beta"):
            with self.subTest(version):
                address = Address.next()
                ticket, data = fixture.played(address)
                n = data[6]
                relabelled = with_sum(data[:6] + bytes([len(version)]) + version + data[7 + n:-4])
                status, taken = fixture.send(ticket, relabelled, address=address)
                self.assertEqual(status, 201, taken)

    def test_places_count_every_better_game(self):
        address = Address.next()
        ticket, data = fixture.played(address, style="careless")
        status, low = fixture.send(ticket, data, address=address)
        self.assertEqual(status, 201, low)
        _, board = fixture.board.json("GET", "/api/board?period=all&limit=100")
        better = [g for g in board["games"] if g["score"] > low["score"]]
        self.assertGreaterEqual(low["place"], len(better) + 1)


def refusal(test, status, answer, reason, code):
    test.assertEqual((status, answer.get("error")), (code, reason), answer)
    test.assertTrue(answer.get("message"))


class Refused(unittest.TestCase):
    def send_changed(self, change):
        address = Address.next()
        ticket, data = fixture.played(address)
        return fixture.send(ticket, change(data), address=address)

    def test_a_forged_score_goes_astray(self):
        def forge(data):
            n = data[6]
            at = 7 + n + 8
            score = int.from_bytes(data[at:at + 4], "little") + 500
            return with_sum(data[:at] + score.to_bytes(4, "little") + data[at + 4:-4])
        status, answer = self.send_changed(forge)
        refusal(self, status, answer, "astray", 422)
        self.assertRegex(answer["message"], r"second \d+")

    def test_a_changed_input_goes_astray_in_its_second(self):
        def change(data):
            # The same frames with the cursor held over the front Santa.
            n = data[6]
            runs_at = 7 + n + 16
            length = int.from_bytes(data[runs_at - 4:runs_at], "little")
            runs = varint(frames_of(data) * 4) + varint(300 * 2) + varint(285 * 2)
            return with_sum(data[:runs_at - 4] + len(runs).to_bytes(4, "little") + runs
                            + data[runs_at + length:-4])
        status, answer = self.send_changed(change)
        refusal(self, status, answer, "astray", 422)
        self.assertIn("second ", answer["message"])

    def test_tickets_not_issued_used_expired_or_for_another_seed(self):
        address = Address.next()
        ticket, data = fixture.played(address)
        status, answer = fixture.send(dict(ticket, ticket="never-issued"), data, address=address)
        refusal(self, status, answer, "ticket", 403)
        other = fixture.ticket(address)
        backdate(fixture.database, other["ticket"], 60)
        status, answer = fixture.send(other, data, address=address)
        refusal(self, status, answer, "ticket", 403)
        status, answer = fixture.send(other, data, address=address)
        refusal(self, status, answer, "ticket", 403)  # spent by the refusal
        status, taken = fixture.send(ticket, data, address=address)
        self.assertEqual(status, 201, taken)
        status, answer = fixture.send(ticket, data, address=address)
        refusal(self, status, answer, "duplicate", 409)
        expired = fixture.ticket(address)
        fixture.database.sql("UPDATE tickets SET expires_ms = 0 WHERE token = '%s'" % expired["ticket"])
        status, answer = fixture.send(expired, fixture.player.play(expired["seed"]), address=address)
        refusal(self, status, answer, "ticket", 403)

    def test_a_game_sent_sooner_than_it_could_be_played(self):
        address = Address.next()
        ticket = fixture.ticket(address)
        data = fixture.player.play(ticket["seed"])
        # As if its ticket came a minute after now: however long the playing
        # took here, the game arrives sooner than its frames allow.
        backdate(fixture.database, ticket["ticket"], -60)
        status, answer = fixture.send(ticket, data, address=address)
        refusal(self, status, answer, "ticket", 403)

    def test_a_slowed_game_earns_nothing(self):
        address = Address.next()
        ticket = fixture.ticket(address)
        data = fixture.player.play(ticket["seed"])
        backdate(fixture.database, ticket["ticket"], frames_of(data) / 61 * 1.02 + 5 * 60 + 5)
        status, answer = fixture.send(ticket, data, address=address)
        refusal(self, status, answer, "slow", 422)

    def test_hostile_replays_are_damaged(self):
        address = Address.next()
        ticket, data = fixture.played(address)
        n = data[6]
        cases = {
            "not a replay": b"GIF89a" + bytes(100),
            "cut short": data[:len(data) // 2],
            "a bad sum": data[:-1] + bytes([data[-1] ^ 1]),
            "more frames than its runs": with_sum(data[:7 + n + 4] + (frames_of(data) + 1).to_bytes(4, "little") + data[7 + n + 8:-4]),
            "not base64url": None,
        }
        for name, hostile in cases.items():
            with self.subTest(name):
                ticket = fixture.ticket(address)
                body = {"ticket": ticket["ticket"], "name": "x", "host": "linux",
                        "replay": "*&^%" if hostile is None else replay_text(hostile)}
                status, answer = fixture.board.json("POST", "/api/games", body, address=Address.next())
                refusal(self, status, answer, "damaged", 422)

    def test_a_game_longer_than_the_board_plays(self):
        address = Address.next()
        ticket = fixture.ticket(address)
        status, answer = fixture.send(ticket, long_replay(ticket["seed"], 61 * 7200 + 1), address=address)
        refusal(self, status, answer, "too_long", 413)
        status, _, data = fixture.board.request("POST", "/api/games", b"{" + b" " * (7 << 20) + b"}",
                                                 address=address)
        refusal(self, status, json.loads(data), "too_long", 413)

    def test_names_the_board_cannot_show(self):
        names = {
            "empty": "",
            "control": "Mo\x07Jo",
            "bidirectional": "Mo\u202eoJ",
            "format": "Mo\u200bJo",
            "not composed": "Zoe\u0308",
            "seventeen": "abcdefghijklmnopq",
            "leading space": " Mo",
            "double space": "Mo  Jo",
            "emoji": "Mo \U0001F385",
            "new line": "Mo\nJo",
        }
        for why, name in names.items():
            with self.subTest(why):
                address = Address.next()
                ticket, data = fixture.played(address)
                status, answer = fixture.send(ticket, data, name=name, address=address)
                refusal(self, status, answer, "name", 422)

    def test_requests_the_board_cannot_read(self):
        for body in (b"not json", b"[]", json.dumps({"ticket": 1, "name": "a", "replay": "", "host": "linux"}).encode(),
                     json.dumps({"ticket": "t", "name": "a", "replay": "", "host": "amiga"}).encode()):
            with self.subTest(body[:20]):
                status, _, data = fixture.board.request("POST", "/api/games", body, address=Address.next())
                refusal(self, status, json.loads(data), "request", 400)


class Reads(unittest.TestCase):
    def test_board_queries(self):
        for query, status in (("", 200), ("?period=week&limit=1", 200), ("?period=year", 400),
                              ("?limit=0", 400), ("?limit=101", 400), ("?limit=-1", 400), ("?limit=1e3", 400)):
            with self.subTest(query):
                got, answer = fixture.board.json("GET", "/api/board" + query)
                self.assertEqual(got, status, answer)
                if status == 200:
                    self.assertIsInstance(answer["games"], list)

    def test_unknown_games_and_routes(self):
        for path in ("/api/games/0123456789abcdef", "/api/games/../../etc/passwd", "/api/nothing", "/x"):
            with self.subTest(path):
                status, _, _ = fixture.board.request("GET", urllib.parse.quote(path))
                self.assertEqual(status, 404)

    def test_any_page_may_use_the_api(self):
        status, headers, _ = fixture.board.request("OPTIONS", "/api/games")
        self.assertEqual(status, 204)
        self.assertIn("POST", headers["Access-Control-Allow-Methods"])
        self.assertEqual(headers["Access-Control-Allow-Headers"], "Content-Type")
        for method, path in (("GET", "/api/board"), ("POST", "/api/tickets"), ("GET", "/api/nothing")):
            with self.subTest(path):
                _, headers, _ = fixture.board.request(method, path, address=Address.next())
                self.assertEqual(headers.get("Access-Control-Allow-Origin"), "*")

    def test_health_and_metrics(self):
        status, _, body = fixture.board.request("GET", "/healthz")
        self.assertEqual((status, body), (200, b"ok\n"))
        status, headers, body = fixture.board.request("GET", "/metrics")
        self.assertEqual(status, 200)
        text = body.decode()
        for family, kind in (("requests_total", "counter"), ("request_seconds", "histogram"),
                             ("checks_total", "counter"), ("check_seconds", "histogram"),
                             ("refusals_total", "counter"), ("check_queue_depth", "gauge")):
            self.assertIn("# TYPE yuletrain_board_%s %s\n" % (family, kind), text)
        self.assertRegex(text, r'yuletrain_board_requests_total\{route="healthz",status="200"\} [1-9]')
        self.assertTrue(all(re.match(r"^(#.*|[a-z_]+(\{[^}]*\})? [-+0-9.eInf]+)$", line)
                            for line in text.splitlines()), text)


class Site(unittest.TestCase):
    def test_the_page_beside_the_api_and_nothing_outside_it(self):
        site = os.path.join(fixture.folder, "site")
        os.makedirs(os.path.join(site, "sub"))
        with open(os.path.join(site, "index.html"), "w") as f:
            f.write("<p>page</p>")
        with open(os.path.join(site, ".hidden"), "w") as f:
            f.write("secret")
        with open(os.path.join(fixture.folder, "outside.txt"), "w") as f:
            f.write("outside")
        os.symlink(os.path.join(fixture.folder, "outside.txt"), os.path.join(site, "link.txt"))
        board = Board(BOARD, fixture.database, fixture.folder, extra=["--site", site])
        try:
            status, headers, body = board.request("GET", "/")
            self.assertEqual((status, body), (200, b"<p>page</p>"))
            self.assertEqual(headers["Content-Type"], "text/html; charset=utf-8")
            for path in ("/link.txt", "/.hidden", "/../outside.txt", "/%2e%2e/outside.txt", "/sub",
                         "/sub/../../outside.txt", "/nothing.js"):
                with self.subTest(path):
                    status, _, body = board.request("GET", path)
                    self.assertEqual(status, 404, body)
            self.assertEqual(board.request("GET", "/api/board")[0], 200)
        finally:
            board.stop()


class Start(unittest.TestCase):
    def test_a_board_without_its_checker_says_so_and_ends(self):
        alone = os.path.join(fixture.folder, "alone")
        os.makedirs(alone)
        shutil.copy(BOARD, alone)
        done = subprocess.run([os.path.join(alone, os.path.basename(BOARD)), "--listen", "127.0.0.1:0",
                               "--database", "sqlite:" + os.path.join(alone, "b.sqlite")],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 1)
        self.assertIn("cannot run its checker", done.stderr)

    def test_options_it_does_not_know(self):
        for arguments in (["--listen", "localhost"], ["--frobnicate"], ["--database"]):
            with self.subTest(arguments):
                done = subprocess.run([BOARD] + arguments, capture_output=True, text=True, timeout=60)
                self.assertEqual(done.returncode, 2)
                self.assertIn("usage: yuletrain-board", done.stderr)


class Allowances(unittest.TestCase):
    def test_tickets_from_one_address_are_limited_and_others_go_on(self):
        address = Address.next()
        statuses = [fixture.board.json("POST", "/api/tickets", address=address)[0] for _ in range(31)]
        self.assertEqual(statuses[:30], [201] * 30)
        self.assertEqual(statuses[30], 429)
        status, answer = fixture.board.json("POST", "/api/tickets", address=address)
        refusal(self, status, answer, "limit", 429)
        self.assertEqual(fixture.board.json("POST", "/api/tickets", address=Address.next())[0], 201)

    def test_no_address_is_kept(self):
        dump = fixture.database.sql("SELECT * FROM games") + fixture.database.sql("SELECT * FROM tickets")
        self.assertNotIn("198.51.100.", dump)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
