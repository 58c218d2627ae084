"""A real board for tests: yuletrain-board started on 127.0.0.1 with a fresh
database (SQLite in a temporary folder, or a PostgreSQL cluster the test
starts itself as an unprivileged user), games played by the scripted player
on the seeds the board gives, and requests as players send them. Every
process is stopped by its own pid; every file lives in the test's folder."""

import base64
import glob
import http.client
import json
import os
import pwd
import re
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from replay_bytes import frames_of, with_sum  # noqa: E402,F401

# The newest PostgreSQL server installed (15 on Debian 12).
PG_BIN = max(glob.glob("/usr/lib/postgresql/*/bin"), key=lambda p: int(p.split("/")[-2]), default="")
FRAMES_PER_SECOND = 61


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(what, check, seconds):
    """Polls `check` until it gives something true; fails after `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        got = check()
        if got:
            return got
        if time.monotonic() > deadline:
            raise AssertionError("waited %d s for %s" % (seconds, what))
        time.sleep(0.05)


class Postgres:
    """A PostgreSQL 15 cluster of the test's own, in a temporary folder, run
    as an unprivileged user when the test is root (initdb refuses root)."""

    def __init__(self, folder):
        self.folder = os.path.join(folder, "pg")
        os.makedirs(self.folder)
        self.port = free_port()
        self.process = None
        self.as_user = []
        if os.geteuid() == 0:
            user = pwd.getpwnam("nobody")
            os.chown(self.folder, user.pw_uid, user.pw_gid)
            self.as_user = ["setpriv", "--reuid=%d" % user.pw_uid, "--regid=%d" % user.pw_gid,
                            "--clear-groups", "--"]
        subprocess.run(self.as_user + [PG_BIN + "/initdb", "-D", self.folder + "/data", "-U", "board",
                                       "--auth=trust", "--no-sync", "-E", "UTF8"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
        self.start()

    @property
    def url(self):
        return "postgresql://board@127.0.0.1:%d/postgres?connect_timeout=3" % self.port

    def start(self):
        log = open(os.path.join(self.folder, "postgres.log"), "ab")
        self.process = subprocess.Popen(
            self.as_user + [PG_BIN + "/postgres", "-D", self.folder + "/data", "-p", str(self.port),
                            "-c", "listen_addresses=127.0.0.1", "-c", "unix_socket_directories=" + self.folder,
                            "-c", "fsync=off", "-c", "max_connections=50"],
            stdout=log, stderr=subprocess.STDOUT)
        log.close()
        wait_for("PostgreSQL to answer", lambda: self.sql("SELECT 1", check=False) == "1", 60)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)  # fast shutdown
            try:
                self.process.wait(30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process = None

    def sql(self, statement, check=True):
        done = subprocess.run(["psql", "-X", "-q", "-t", "-A", "-d", self.url, "-c", statement],
                              capture_output=True, text=True, timeout=30)
        if check and done.returncode != 0:
            raise AssertionError(done.stderr)
        return done.stdout.strip()


class Sqlite:
    def __init__(self, folder):
        self.path = os.path.join(folder, "board.sqlite")

    url = property(lambda self: "sqlite:" + self.path)

    def sql(self, statement):
        with sqlite3.connect(self.path, timeout=10) as db:
            rows = db.execute(statement).fetchall()
        return "\n".join("|".join(str(v) for v in row) for row in rows)

    def stop(self):
        pass


class Board:
    """yuletrain-board on 127.0.0.1 and a port the system chose."""

    def __init__(self, program, database, folder, extra=()):
        self.program, self.database, self.folder, self.extra = program, database, folder, extra
        self.process = None
        self.start()

    def start(self):
        self.log_path = os.path.join(self.folder, "board.log")
        log = open(self.log_path, "ab")
        self.process = subprocess.Popen(
            [self.program, "--listen", "127.0.0.1:0", "--database", self.database.url,
             "--trust-proxy"] + list(self.extra),
            stdout=log, stderr=subprocess.PIPE)
        log.close()
        line = self.process.stderr.readline().decode()
        found = re.search(r"answering on 127\.0\.0\.1:(\d+)", line)
        if not found:
            raise AssertionError("the board did not start: " + line + self.process.stderr.read().decode())
        self.port = int(found.group(1))

    def stop(self, kill=False):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL if kill else signal.SIGTERM)
            self.process.wait(60)
        if self.process:
            self.process.stderr.close()
        self.process = None

    def request(self, method, path, body=None, address="192.0.2.1", timeout=60):
        """(status, headers, body bytes); `address` is the client as the
        proxy in front would name it."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        headers = {"X-Forwarded-For": address}
        if body is not None:
            body = body if isinstance(body, bytes) else json.dumps(body).encode()
            headers["Content-Type"] = "application/json"
        try:
            connection.request(method, path, body, headers)
            response = connection.getresponse()
            return response.status, dict(response.getheaders()), response.read()
        finally:
            connection.close()

    def json(self, method, path, body=None, address="192.0.2.1"):
        status, _, data = self.request(method, path, body, address)
        return status, json.loads(data)


class Player:
    """Plays scripted games on the board's seeds."""

    def __init__(self, program, folder):
        self.program, self.folder, self.count = program, folder, 0

    def play(self, seed, style="careless"):
        self.count += 1
        path = os.path.join(self.folder, "game%d.ytrp" % self.count)
        subprocess.run([self.program, style, str(seed), path], check=True, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy"))
        with open(path, "rb") as f:
            return f.read()


def replay_text(data):
    return base64.urlsafe_b64encode(data).decode().rstrip("=")


def backdate(database, token, seconds):
    """The ticket as if issued `seconds` earlier: the time a game took."""
    database.sql("UPDATE tickets SET issued_ms = issued_ms - %d WHERE token = '%s'"
                 % (int(seconds * 1000), token.replace("'", "")))


class Fixture:
    """A folder, a database, a board and a player, for one suite."""

    def __init__(self, board_program, player_program, kind):
        self.folder = tempfile.mkdtemp(prefix="yuletrain-board-")
        if os.geteuid() == 0:
            os.chmod(self.folder, 0o755)
        self.database = Postgres(self.folder) if kind == "postgresql" else Sqlite(self.folder)
        self.board = Board(board_program, self.database, self.folder)
        self.player = Player(player_program, self.folder)

    def close(self):
        if self.board:
            self.board.stop()
        self.database.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def ticket(self, address="192.0.2.1"):
        status, ticket = self.board.json("POST", "/api/tickets", address=address)
        assert status == 201, ticket
        return ticket

    def played(self, address="192.0.2.1", style="careless"):
        """A ticket and the game played on it, its play time passed."""
        ticket = self.ticket(address)
        data = self.player.play(ticket["seed"], style)
        backdate(self.database, ticket["ticket"], frames_of(data) / FRAMES_PER_SECOND + 5)
        return ticket, data

    def send(self, ticket, data, name="Mo Jo", host="linux", address="192.0.2.1"):
        body = {"ticket": ticket["ticket"], "name": name, "replay": replay_text(data), "host": host}
        return self.board.json("POST", "/api/games", body, address=address)
