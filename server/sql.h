// One connection to a database, whichever it is: statements with numbered
// parameters ($1, $2, ...), each prepared once per connection and bound,
// never spliced into the text. The board's rules are written once, over this.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/schema.h"

namespace board {

struct Param {
  std::string bytes;
  bool binary = false;  // a blob, not text
};

struct Rows {
  std::vector<std::vector<std::optional<std::string>>> rows;
  int64_t changed = 0;  // rows an INSERT, UPDATE or DELETE touched
};

class Connection {
 public:
  virtual ~Connection() = default;
  // Throws StoreError when the database cannot answer; a statement that
  // breaks a rule of the schema other than a unique key is an error too.
  virtual Rows run(const std::string& sql, const std::vector<Param>& params) = 0;
  // Starts a transaction that writes (SQLite takes its write lock at once).
  virtual void begin() = 0;
  virtual void commit() = 0;
  virtual void rollback() noexcept = 0;
  // Takes the lock that lets one board at a time migrate, until commit.
  virtual void lockForMigration() = 0;
  // False after the link to the database was lost: it is opened afresh.
  virtual bool healthy() const = 0;
  virtual Dialect dialect() const = 0;
};

// Connections for the threads that ask: at most `size` open at once, each
// lent to one thread at a time.
class Pool {
 public:
  using Opener = std::function<std::unique_ptr<Connection>()>;
  Pool(Opener open, size_t size) : open_(std::move(open)), size_(size) {}

  class Lease {
   public:
    Lease(Pool& pool, std::unique_ptr<Connection> connection)
        : pool_(pool), connection_(std::move(connection)) {}
    Lease(const Lease&) = delete;
    ~Lease() { pool_.giveBack(std::move(connection_)); }
    Connection* operator->() { return connection_.get(); }
    Connection& operator*() { return *connection_; }

   private:
    Pool& pool_;
    std::unique_ptr<Connection> connection_;
  };

  Lease lend();

 private:
  void giveBack(std::unique_ptr<Connection> connection);

  Opener open_;
  size_t size_;
  size_t lent_ = 0;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::mutex mutex_;
  std::condition_variable returned_;
};

// A transaction that rolls back unless committed.
class Transaction {
 public:
  explicit Transaction(Connection& connection) : connection_(connection) { connection_.begin(); }
  ~Transaction() {
    if (!done_) connection_.rollback();
  }
  void commit() {
    connection_.commit();
    done_ = true;
  }

 private:
  Connection& connection_;
  bool done_ = false;
};

std::unique_ptr<Connection> connectSqlite(const std::string& path);
std::unique_ptr<Connection> connectPostgres(const std::string& url);

}  // namespace board
