/*
 * Keeps the board's tickets and games in a SQL database through a Pool of Connections. Each
 * SqlStore method borrows one connection for its own duration, binds every value as text (or as a
 * blob for the replay), runs fixed statements and parses the answers back. openSqlite and
 * openPostgres migrate the schema before handing out the store. takeGame spends the ticket,
 * inserts the game and ranks it inside one transaction.
 */
#include "server/store.h"

#include <string_view>

#include "server/sql.h"

namespace board {

namespace {

// Parameters are text cast where SQL cannot tell their type from a column.
constexpr const char* InsertTicket =
    "INSERT INTO tickets (token, seed, issued_ms, expires_ms)"
    " SELECT $1, CAST($2 AS BIGINT), CAST($3 AS BIGINT), CAST($4 AS BIGINT)"
    " WHERE NOT EXISTS (SELECT 1 FROM games WHERE seed = CAST($2 AS BIGINT))"
    " ON CONFLICT DO NOTHING";
constexpr const char* SelectTicket =
    "SELECT seed, issued_ms, expires_ms, used FROM tickets WHERE token = $1";
constexpr const char* SeedOnBoard = "SELECT 1 FROM games WHERE seed = CAST($1 AS BIGINT)";
// Only an unused ticket that expires strictly after now matches. Of two concurrent takes on one
// token, the second sees used = 1 and changes 0 rows.
constexpr const char* SpendTicket =
    "UPDATE tickets SET used = 1 WHERE token = $1 AND used = 0"
    " AND expires_ms > CAST($2 AS BIGINT)";
// No used or expiry condition, so spending an already spent or expired ticket changes nothing
// harmful.
constexpr const char* SpendAnyway = "UPDATE tickets SET used = 1 WHERE token = $1";
// ON CONFLICT DO NOTHING turns a repeated id or seed into 0 changed rows instead of an error.
constexpr const char* InsertGame =
    "INSERT INTO games (id, seed, name, score, frames, host, game_version, created_ms, replay)"
    " VALUES ($1, CAST($2 AS BIGINT), $3, CAST($4 AS INTEGER), CAST($5 AS INTEGER), $6, $7,"
    " CAST($8 AS BIGINT), $9) ON CONFLICT DO NOTHING";
// Counts the games ranked strictly ahead in the order score descending, created_ms, id. The game
// itself never counts. Example: with games of score 90 and 80@5, a new 80@9 counts 2 and takes
// place 3.
constexpr const char* PlaceOf =
    "SELECT COUNT(*) FROM games WHERE score > CAST($1 AS INTEGER)"
    " OR (score = CAST($1 AS INTEGER) AND (created_ms < CAST($2 AS BIGINT)"
    " OR (created_ms = CAST($2 AS BIGINT) AND id < $3)))";
// Places are given by position in this result, so they rank within the window, not of all time.
constexpr const char* BoardSince =
    "SELECT name, score, created_ms, host, id FROM games WHERE created_ms >= CAST($1 AS BIGINT)"
    " ORDER BY score DESC, created_ms, id LIMIT CAST($2 AS INTEGER)";
// Starts with "SELECT replay": PostgreSQL hands this one back as bytes.
constexpr const char* ReplayOf = "SELECT replay FROM games WHERE id = $1";
constexpr const char* RemoveGame = "DELETE FROM games WHERE id = $1";
// Strictly before now: a ticket that expires exactly now stays until the next prune.
constexpr const char* PruneTickets = "DELETE FROM tickets WHERE expires_ms < CAST($1 AS BIGINT)";
// IF NOT EXISTS lets the first migration on an empty database create this table. One row is added
// per migration applied.
constexpr const char* SchemaTable =
    "CREATE TABLE IF NOT EXISTS board_schema (version INTEGER NOT NULL)";
// An empty table reads as version 0, so every migration runs.
constexpr const char* SchemaVersion = "SELECT COALESCE(MAX(version), 0) FROM board_schema";
constexpr const char* SetSchemaVersion =
    "INSERT INTO board_schema (version) VALUES (CAST($1 AS INTEGER))";

// Numbers also travel as decimal text, which is why the statements cast them.
Param text(std::string_view value) { return {std::string(value), false}; }
Param number(int64_t value) { return {std::to_string(value), false}; }

// A NULL reads as 0. Non-numeric text makes std::stoll throw.
int64_t asNumber(const std::optional<std::string>& value) { return value ? std::stoll(*value) : 0; }

class SqlStore final : public Store {
 public:
  explicit SqlStore(Pool::Opener open, size_t connections) : pool_(std::move(open), connections) {}

  void migrate() override {
    auto c = pool_.lend();
    Transaction transaction(*c);
    // On SQLite this does nothing, because begin already took the write lock. A second board that
    // starts at the same time waits, then reads the version the first one committed.
    c->lockForMigration();
    c->run(SchemaTable, {});
    const int64_t version = asNumber(c->run(SchemaVersion, {}).rows.at(0).at(0));
    const auto steps = migrations(c->dialect());
    if (version > int64_t(steps.size()))
      throw StoreError("the database was made by a newer board (schema " + std::to_string(version) +
                       ")");
    // Example: at version 0 with one migration, this runs steps[0] and records 1; at version 1 it
    // runs nothing. Every step is recorded in the same transaction, so a failure rolls all of them
    // back.
    for (size_t n = size_t(version); n < steps.size(); ++n) {
      for (const std::string& statement : steps[n]) c->run(statement, {});
      c->run(SetSchemaVersion, {number(int64_t(n) + 1)});
    }
    transaction.commit();
  }

  bool addTicket(const Ticket& t) override {
    auto c = pool_.lend();
    // 0 changed rows means the seed already has a game (the NOT EXISTS) or the token or seed
    // clashed (the ON CONFLICT).
    return c->run(InsertTicket,
                  {text(t.token), number(t.seed), number(t.issuedMs), number(t.expiresMs)})
               .changed == 1;
  }

  std::optional<Ticket> ticket(const std::string& token) override {
    auto c = pool_.lend();
    const Rows found = c->run(SelectTicket, {text(token)});
    if (found.rows.empty()) return std::nullopt;
    const auto& row = found.rows[0];
    return Ticket{token, uint32_t(asNumber(row[0])), asNumber(row[1]), asNumber(row[2]),
                  asNumber(row[3]) != 0};
  }

  bool seedOnBoard(uint32_t seed) override {
    auto c = pool_.lend();
    return !c->run(SeedOnBoard, {number(seed)}).rows.empty();
  }

  Take takeGame(const Game& game, const std::string& token, int64_t nowMs,
                int32_t& place) override {
    auto c = pool_.lend();
    Transaction transaction(*c);
    // Returning without commit lets the Transaction roll back. On Duplicate, the ticket's spending
    // is undone too, and the ticket stays unused.
    if (c->run(SpendTicket, {text(token), number(nowMs)}).changed != 1) return Take::TicketSpent;
    const Rows inserted = c->run(InsertGame, {text(game.id),
                                              number(game.seed),
                                              text(game.name),
                                              number(game.score),
                                              number(game.frames),
                                              text(game.host),
                                              text(game.gameVersion),
                                              number(game.createdMs),
                                              {game.replay, true}});
    if (inserted.changed != 1) return Take::Duplicate;
    const Rows before =
        c->run(PlaceOf, {number(game.score), number(game.createdMs), text(game.id)});
    // The count of games ahead plus one, read before commit in the same transaction. `place` is
    // set only on Taken.
    place = int32_t(asNumber(before.rows.at(0).at(0)) + 1);
    transaction.commit();
    return Take::Taken;
  }

  void spendTicket(const std::string& token) override {
    auto c = pool_.lend();
    c->run(SpendAnyway, {text(token)});
  }

  std::vector<BoardRow> board(int64_t sinceMs, int32_t limit) override {
    auto c = pool_.lend();
    std::vector<BoardRow> out;
    // The place is the row's position from 1; a NULL text column becomes empty.
    for (const auto& row : c->run(BoardSince, {number(sinceMs), number(limit)}).rows)
      out.push_back({int32_t(out.size() + 1), row[0].value_or(""), int32_t(asNumber(row[1])),
                     asNumber(row[2]), row[3].value_or(""), row[4].value_or("")});
    return out;
  }

  std::optional<std::string> replay(const std::string& id) override {
    auto c = pool_.lend();
    const Rows found = c->run(ReplayOf, {text(id)});
    if (found.rows.empty()) return std::nullopt;
    return found.rows[0][0];
  }

  bool removeGame(const std::string& id) override {
    auto c = pool_.lend();
    // False when no game has that id.
    return c->run(RemoveGame, {text(id)}).changed == 1;
  }

  void pruneTickets(int64_t nowMs) override {
    auto c = pool_.lend();
    c->run(PruneTickets, {number(nowMs)});
  }

  void ping() override {
    auto c = pool_.lend();
    // A trivial query that proves a connection can be borrowed and answers, or throws StoreError.
    c->run("SELECT 1", {});
  }

 private:
  Pool pool_;
};

}  // namespace

std::unique_ptr<Store> openSqlite(const std::string& path) {
  // One connection: SQLite writes one at a time anyway, and the board's
  // reads are answered from its cache.
  auto store = std::make_unique<SqlStore>([path] { return connectSqlite(path); }, 1);
  store->migrate();
  return store;
}

std::unique_ptr<Store> openPostgres(const std::string& url) {
  // At most eight PostgreSQL connections open at once for this process.
  auto store = std::make_unique<SqlStore>([url] { return connectPostgres(url); }, 8);
  store->migrate();
  return store;
}

std::unique_ptr<Store> openStore(const std::string& url) {
  // 7 is the length of "sqlite:". For example, "sqlite:board.db" opens "board.db".
  if (url.starts_with("sqlite:")) return openSqlite(url.substr(7));
  // A PostgreSQL URL is passed on whole, scheme included.
  if (url.starts_with("postgresql://") || url.starts_with("postgres://")) return openPostgres(url);
  throw StoreError("a database is sqlite:PATH or postgresql://...");
}

}  // namespace board
