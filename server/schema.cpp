/*
 * Turns the board's schema into the SQL one dialect runs, grouped as numbered migrations.
 * migrations() rewrites every statement of every migration through typed() and keeps the same
 * grouping, one inner list per migration in the same order, so migration n is the same in both
 * dialects except for the column type it names.
 */
#include "server/schema.h"

namespace board {

namespace {

std::string typed(std::string text, Dialect dialect) {
  const std::string blob = dialect == Dialect::Postgres ? "BYTEA" : "BLOB";
  // Each pass searches again from the start. This still ends, because the replacement never
  // contains "@BLOB". For example, "replay @BLOB NOT NULL" becomes "replay BYTEA NOT NULL" on
  // PostgreSQL.
  for (size_t at = text.find("@BLOB"); at != std::string::npos; at = text.find("@BLOB"))
    text.replace(at, 5, blob);
  return text;
}

}  // namespace

std::vector<std::vector<std::string>> migrations(Dialect dialect) {
  // The first inner list is migration 1. Its games_rank index follows the board's order: score
  // descending, then created_ms, then id.
  const std::vector<std::vector<std::string>> all = {
      {
          // A seed is a ticket's, then its game's, never two tickets' or two
          // games': a game on the board is known by its seed.
          "CREATE TABLE tickets (token TEXT PRIMARY KEY, seed BIGINT NOT NULL UNIQUE,"
          " issued_ms BIGINT NOT NULL, expires_ms BIGINT NOT NULL,"
          " used INTEGER NOT NULL DEFAULT 0)",
          "CREATE INDEX tickets_expiry ON tickets (expires_ms)",
          "CREATE TABLE games (id TEXT PRIMARY KEY, seed BIGINT NOT NULL UNIQUE,"
          " name TEXT NOT NULL, score INTEGER NOT NULL, frames INTEGER NOT NULL,"
          " host TEXT NOT NULL, game_version TEXT NOT NULL, created_ms BIGINT NOT NULL,"
          " replay @BLOB NOT NULL)",
          "CREATE INDEX games_rank ON games (score DESC, created_ms, id)",
          "CREATE INDEX games_created ON games (created_ms)",
      },
  };
  std::vector<std::vector<std::string>> out;
  for (const auto& migration : all) {
    out.emplace_back();
    for (const std::string& statement : migration) out.back().push_back(typed(statement, dialect));
  }
  return out;
}

}  // namespace board
