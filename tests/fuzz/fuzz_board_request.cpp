// Any bytes as a request to the score board: method, path, the query's
// "period" and "limit", address and body, split at NULs. Every request is
// answered, once, with a status HTTP knows and, from the API, JSON that
// parses. One ticket is known ("fuzz"), so that games sent on it get as far
// as the check queue (which is full: nothing is played here).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/board.h"

namespace {

struct Fixture {
  std::unique_ptr<board::Store> store = board::openSqlite(":memory:");
  board::Checks checks{"/nonexistent", 0, 0};
  board::Board board{*store, checks};
  Fixture() { store->addTicket({"fuzz", 7, 0, int64_t(1) << 50, false}); }
};

std::vector<std::string> fields(const uint8_t* data, size_t size, size_t count) {
  std::vector<std::string> out(count);
  size_t field = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && field + 1 < count)
      ++field;
    else
      out[field].push_back(char(data[i]));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  const std::vector<std::string> f = fields(data, size, 6);
  board::Request request{f[0], f[1], {{"period", f[2]}, {"limit", f[3]}}, f[5], false, f[4]};
  if (f[2].empty()) request.query.erase("period");
  int answers = 0;
  fixture.board.handle(request, [&](const board::Reply& reply) {
    ++answers;
    if (reply.status < 200 || reply.status > 599) std::abort();
    if (reply.type == "application/json" && !nlohmann::json::accept(reply.body)) std::abort();
  });
  if (answers != 1) std::abort();
  return 0;
}
