// SQLite: the board's own file, written ahead (WAL) and synced at each
// commit, so that a game answered "taken" survives the board's kill.
#include <sqlite3.h>

#include <map>

#include "server/sql.h"
#include "server/store.h"

namespace board {

namespace {

// Holds one sqlite3 handle and a cache of prepared statements keyed by their SQL text. Each
// statement is prepared on its first run and stays prepared until the destructor finalizes it.
class SqliteConnection final : public Connection {
 public:
  explicit SqliteConnection(const std::string& path) {
    // CREATE makes the file on first open. NOFOLLOW refuses a path that is a symbolic link.
    // FULLMUTEX serializes every call on the handle across threads.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW |
                      SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      // The open can fail before a handle exists, leaving db_ null. Otherwise the handle holds the
      // message and must still be closed.
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StoreError("cannot open " + path + ": " + why);
    }
    // Other boards on the same file wait their turn rather than fail.
    sqlite3_busy_timeout(db_, 5000);
    plain("PRAGMA journal_mode = WAL");
    plain("PRAGMA synchronous = FULL");
    plain("PRAGMA foreign_keys = ON");
  }
  ~SqliteConnection() override {
    // Statements are finalized before the close, because sqlite3_close refuses a handle that still
    // has live statements.
    for (auto& [sql, statement] : prepared_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }

  Rows run(const std::string& sql, const std::vector<Param>& params) override {
    sqlite3_stmt* statement = prepare(sql);
    // Resetting first recovers a cached statement that an earlier run left part-stepped when it
    // threw. Clearing the bindings makes any parameter not given this time NULL rather than the
    // last call's value.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    for (size_t i = 0; i < params.size(); ++i) bind(statement, i + 1, params[i]);
    Rows rows;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) rows.rows.push_back(row(statement));
    // A constraint failure leaves the loop as SQLITE_CONSTRAINT. Its error is thrown only after
    // the reset, so the cached statement is left ready for reuse.
    const bool conflict = step == SQLITE_CONSTRAINT;
    if (step != SQLITE_DONE && !conflict) fail("cannot run a statement");
    // Resetting ends the statement's hold on the database, so a cached statement does not keep a
    // read open between calls.
    sqlite3_reset(statement);
    if (conflict) throw StoreError("a unique key refused a row");
    // sqlite3_changes counts the most recent INSERT, UPDATE or DELETE on this handle. After a
    // SELECT it still holds the count of an earlier write.
    rows.changed = sqlite3_changes(db_);
    return rows;
  }

  // IMMEDIATE takes the write lock at begin, so a second writer waits on the busy timeout there
  // instead of failing when a read lock would need upgrading.
  void begin() override { plain("BEGIN IMMEDIATE"); }
  void commit() override { plain("COMMIT"); }
  // Errors are ignored because this is noexcept; a rollback with no open transaction just fails
  // quietly.
  void rollback() noexcept override { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }
  // BEGIN IMMEDIATE already holds the one write lock.
  void lockForMigration() override {}
  // A file connection has no link to lose, so it is never reopened.
  bool healthy() const override { return true; }
  Dialect dialect() const override { return Dialect::Sqlite; }

 private:
  [[noreturn]] void fail(const std::string& what) {
    throw StoreError(what + ": " + sqlite3_errmsg(db_));
  }

  void plain(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
  }

  sqlite3_stmt* prepare(const std::string& sql) {
    if (auto found = prepared_.find(sql); found != prepared_.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    // Passing the size spares SQLite a scan for the terminator. PERSISTENT tells it the statement
    // will be reused many times.
    if (sqlite3_prepare_v3(db_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                           nullptr) != SQLITE_OK)
      fail("cannot prepare a statement");
    prepared_[sql] = statement;
    return statement;
  }

  // $n is bound by its name: SQLite numbers named parameters in the order
  // they first appear, which need not be n.
  void bind(sqlite3_stmt* statement, size_t n, const Param& param) {
    // A name repeated in the SQL shares one index, so a single bind fills every place it appears.
    // If the statement has no $n, the index is 0 and that parameter is skipped.
    const int at = sqlite3_bind_parameter_index(statement, ("$" + std::to_string(n)).c_str());
    if (at == 0) return;
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the bind, so nothing depends on the
    // Param outliving the call.
    const int done = param.binary
                         ? sqlite3_bind_blob64(statement, at, param.bytes.data(),
                                               param.bytes.size(), SQLITE_TRANSIENT)
                         : sqlite3_bind_text64(statement, at, param.bytes.data(),
                                               param.bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (done != SQLITE_OK) fail("cannot bind a parameter");
  }

  static std::vector<std::optional<std::string>> row(sqlite3_stmt* statement) {
    std::vector<std::optional<std::string>> values;
    // Every non-NULL column is read as bytes. SQLite converts an INTEGER to its decimal text for
    // this, which asNumber in the store then parses.
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      if (sqlite3_column_type(statement, i) == SQLITE_NULL) {
        values.emplace_back();
        continue;
      }
      // The blob is fetched before its size is asked, so the size describes the converted bytes.
      const void* bytes = sqlite3_column_blob(statement, i);
      const int size = sqlite3_column_bytes(statement, i);
      values.emplace_back(std::string(static_cast<const char*>(bytes), size_t(size)));
    }
    return values;
  }

  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> prepared_;
};

}  // namespace

std::unique_ptr<Connection> connectSqlite(const std::string& path) {
  return std::make_unique<SqliteConnection>(path);
}

}  // namespace board
