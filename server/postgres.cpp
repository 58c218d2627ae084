// PostgreSQL through libpq: for boards that share one database. Every
// statement is prepared once per connection; parameters go as text, blobs
// as binary; a lost connection marks itself so the pool opens a new one.
#include <libpq-fe.h>

#include <map>

#include "server/sql.h"
#include "server/store.h"

namespace board {

namespace {

// An arbitrary number that names the migration lock among advisory locks.
constexpr const char* MigrationLock = "SELECT pg_advisory_xact_lock(2026121301)";

struct Result {
  explicit Result(PGresult* r) : result(r) {}
  Result(const Result&) = delete;
  ~Result() { PQclear(result); }
  PGresult* result;
};

class PostgresConnection final : public Connection {
 public:
  explicit PostgresConnection(const std::string& url) : link_(PQconnectdb(url.c_str())) {
    if (PQstatus(link_) != CONNECTION_OK) {
      const std::string why = link_ ? PQerrorMessage(link_) : "out of memory";
      PQfinish(link_);
      throw StoreError("cannot reach PostgreSQL: " + why);
    }
    plain("SET client_min_messages = warning");
  }
  ~PostgresConnection() override { PQfinish(link_); }

  Rows run(const std::string& sql, const std::vector<Param>& params) override {
    const std::string& name = prepare(sql);
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const Param& p : params) {
      values.push_back(p.bytes.data());
      lengths.push_back(int(p.bytes.size()));
      formats.push_back(p.binary ? 1 : 0);
    }
    // Results come as binary only for a single blob: the text of every
    // other type is what SQLite gives too.
    const bool blob = sql.starts_with("SELECT replay");
    Result result(PQexecPrepared(link_, name.c_str(), int(params.size()), values.data(),
                                 lengths.data(), formats.data(), blob ? 1 : 0));
    check(result.result, "cannot run a statement");
    return rows(result.result);
  }

  void begin() override { plain("BEGIN"); }
  void commit() override { plain("COMMIT"); }
  void rollback() noexcept override {
    if (PQstatus(link_) == CONNECTION_OK) PQclear(PQexec(link_, "ROLLBACK"));
  }
  void lockForMigration() override { plain(MigrationLock); }
  bool healthy() const override { return PQstatus(link_) == CONNECTION_OK; }
  Dialect dialect() const override { return Dialect::Postgres; }

 private:
  void check(PGresult* result, const std::string& what) {
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    throw StoreError(what + ": " + PQerrorMessage(link_));
  }

  void plain(const char* sql) {
    Result result(PQexec(link_, sql));
    check(result.result, sql);
  }

  const std::string& prepare(const std::string& sql) {
    if (auto found = prepared_.find(sql); found != prepared_.end()) return found->second;
    const std::string name = "s" + std::to_string(prepared_.size());
    Result result(PQprepare(link_, name.c_str(), sql.c_str(), 0, nullptr));
    check(result.result, "cannot prepare a statement");
    return prepared_[sql] = name;
  }

  static Rows rows(PGresult* result) {
    Rows out;
    for (int r = 0; r < PQntuples(result); ++r) {
      out.rows.emplace_back();
      for (int c = 0; c < PQnfields(result); ++c) {
        if (PQgetisnull(result, r, c)) {
          out.rows.back().emplace_back();
          continue;
        }
        out.rows.back().emplace_back(
            std::string(PQgetvalue(result, r, c), size_t(PQgetlength(result, r, c))));
      }
    }
    const char* changed = PQcmdTuples(result);
    out.changed = changed && *changed ? std::stoll(changed) : 0;
    return out;
  }

  PGconn* link_;
  std::map<std::string, std::string> prepared_;
};

}  // namespace

std::unique_ptr<Connection> connectPostgres(const std::string& url) {
  return std::make_unique<PostgresConnection>(url);
}

}  // namespace board
