// The board's requests and rules, apart from how requests arrive: a request
// in, a reply out (later, from a check thread, for a game sent). The HTTP
// server feeds it; the fuzz target and the tests feed it directly.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "server/checks.h"
#include "server/limits.h"
#include "server/metrics.h"
#include "server/store.h"

namespace board {

struct Request {
  std::string method;
  std::string path;
  std::map<std::string, std::string> query;
  std::string body;
  bool bodyTooLarge = false;
  std::string address;  // for the allowances only
};

struct Reply {
  int status = 200;
  std::string type = "application/json";
  std::string body;
  std::map<std::string, std::string> headers;
};

using Answer = std::function<void(Reply)>;

// The largest request the board reads: a two-hour game of a cursor never at
// rest, as base64url in JSON, with room to spare.
inline constexpr size_t MaxRequestBytes = size_t(6) << 20;

class Board {
 public:
  Board(Store& store, Checks& checks) : store_(store), checks_(checks) {}
  // Answers `request` through `answer`, now or once its game is checked.
  void handle(const Request& request, const Answer& answer);
  // Whether a path is the board's; every other is the site's.
  static bool answers(const std::string& path);
  // The route a path takes, as metrics name it: a few names, whatever comes.
  static std::string routeOf(const std::string& path);
  Metrics& metrics() { return metrics_; }

 private:
  void route(const Request& request, const Answer& answer);
  void issueTicket(const Request& request, const Answer& answer);
  void sendGame(const Request& request, const Answer& answer);
  void judge(const Ticket& ticket, struct Sent sent, const Verdict& verdict, const Answer& answer);
  Reply keep(const Ticket& ticket, struct Sent& sent, const Verdict& verdict);
  Reply boardReply(const Request& request);
  Reply replayReply(const std::string& id);
  Reply refuse(const std::string& reason, const std::string& message);

  Store& store_;
  Checks& checks_;
  Metrics metrics_;
  Allowance tickets_{30, std::chrono::seconds(4)};
  Allowance sends_{10, std::chrono::seconds(20)};

  // Board replies for a second: reads cost the database nothing under load.
  struct Cached {
    std::string body;
    std::chrono::steady_clock::time_point until;
    uint64_t generation = 0;
  };
  std::mutex cacheMutex_;
  std::map<std::string, Cached> cache_;
  uint64_t generation_ = 0;  // a game taken here makes every cached board old
};

}  // namespace board
