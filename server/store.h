// What the board keeps: tickets and games, in SQLite (one file, the default)
// or PostgreSQL (any number of board processes sharing one database). Both
// speak the same SQL and the same schema; this is the only state boards share.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace board {

// The database could not answer (down, restarting, locked too long). The
// request fails cleanly; nothing is half-written.
struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Ticket {
  std::string token;
  uint32_t seed = 0;
  int64_t issuedMs = 0;  // Unix time, milliseconds
  int64_t expiresMs = 0;
  bool used = false;
};

struct Game {
  std::string id;
  std::string name;
  std::string host;  // linux, windows or web
  std::string gameVersion;
  uint32_t seed = 0;
  int32_t score = 0;
  uint32_t frames = 0;
  int64_t createdMs = 0;
  std::string replay;  // the replay file, as sent
};

struct BoardRow {
  int32_t place = 0;
  std::string name;
  int32_t score = 0;
  int64_t createdMs = 0;
  std::string host;
  std::string id;
};

enum class Take { Taken, TicketSpent, Duplicate };

class Store {
 public:
  virtual ~Store() = default;
  // Brings the schema to the newest version; safe when several boards start
  // at once on one database.
  virtual void migrate() = 0;
  // False when the token or the seed is already in use: draw again.
  virtual bool addTicket(const Ticket& ticket) = 0;
  virtual std::optional<Ticket> ticket(const std::string& token) = 0;
  virtual bool seedOnBoard(uint32_t seed) = 0;
  // Spends the ticket and keeps the game in one transaction, committed
  // before this returns Taken; `place` is the game's place of all time.
  virtual Take takeGame(const Game& game, const std::string& token, int64_t nowMs,
                        int32_t& place) = 0;
  // A ticket whose game was refused is spent all the same: no second try
  // on a seed that has been seen.
  virtual void spendTicket(const std::string& token) = 0;
  // The best games since `sinceMs`, best first; ties go to the earlier.
  virtual std::vector<BoardRow> board(int64_t sinceMs, int32_t limit) = 0;
  virtual std::optional<std::string> replay(const std::string& id) = 0;
  virtual bool removeGame(const std::string& id) = 0;
  // Forgets tickets that have expired; their games, if any, keep their seeds.
  virtual void pruneTickets(int64_t nowMs) = 0;
  virtual void ping() = 0;
};

// "sqlite:PATH" or "postgresql://..." (or "postgres://..."); throws
// StoreError with what is wrong.
std::unique_ptr<Store> openStore(const std::string& url);

std::unique_ptr<Store> openSqlite(const std::string& path);
std::unique_ptr<Store> openPostgres(const std::string& url);

}  // namespace board
