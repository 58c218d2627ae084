/*
 * Answers the leaderboard's HTTP API. handle adds the CORS origin header to /api/ replies, and
 * route dispatches by method and path, turning store errors into 503 "busy" and other exceptions
 * into 500. A game first takes a ticket (a random token and seed with an expiry) from issueTicket.
 * sendGame then checks the request, the sender's allowance and the ticket, and queues the replay
 * on checks_; the check thread's callback runs judge, and keep stores a finished game once its
 * real time matches its frames. Board reads are cached for one second per period and row count,
 * and each game kept raises generation_ so that every cached board goes stale.
 */
#include "server/board.h"

#include <sys/random.h>

#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "game/base64url.h"
#include "server/names.h"
#include "server/seconds.h"

namespace board {

using json = nlohmann::json;

// What a game sent carries, read from its request.
struct Sent {
  // token carries the request's "ticket" field; replay arrives as base64url text, and sendGame
  // replaces it with the decoded bytes.
  std::string token, name, host, replay;
};

namespace {

using Steady = std::chrono::steady_clock;

// Pauses, the fades before and after a game, and the moment it takes a
// player to send it: the real time a game may take beyond its frames.
constexpr int64_t AllowanceMs = 5 * 60 * 1000;
// Frames last at least 1/61 s each; two boards' clocks may differ a little.
constexpr int64_t ClockSlackMs = 2000;
// A ticket lives as long as the longest game the board will play, plus AllowanceMs.
constexpr int64_t TicketLifeMs = int64_t(MaxFrames / FramesPerSecond * 1000) + AllowanceMs;
// With no limit in the query a board has 10 rows; a limit may ask for 1 to 100.
constexpr int32_t DefaultRows = 10, MaxRows = 100;
constexpr int64_t DayMs = 86400000;

int64_t nowMs() {
  using namespace std::chrono;
  // Wall-clock milliseconds since the Unix epoch, used for ticket times and period starts; Steady
  // measures only durations.
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string rfc3339(int64_t ms) {
  // Milliseconds are cut to whole seconds: 1500 ms gives 1970-01-01T00:00:01Z.
  const std::time_t seconds = std::time_t(ms / 1000);
  std::tm utc{};
  // gmtime_r keeps the result in UTC and writes only to the local tm, so check threads can call it
  // at the same time.
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string randomBytes(size_t count) {
  std::string bytes(count, '\0');
  // Retries until all count bytes are filled, because getrandom may return fewer bytes or fail,
  // for example when interrupted.
  for (size_t got = 0; got < count;) {
    const ssize_t n = getrandom(bytes.data() + got, count - got, 0);
    if (n > 0) got += size_t(n);
  }
  return bytes;
}

// Two lowercase digits per byte, high nibble first: byte 0xA7 gives "a7", so 8 bytes make the
// 16-character ids that gameId accepts.
std::string hex(const std::string& bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    text.push_back(Digits[c >> 4]);
    text.push_back(Digits[c & 15]);
  }
  return text;
}

Reply jsonReply(int status, const json& body) {
  // With error_handler_t::replace, invalid UTF-8 in a string becomes U+FFFD instead of throwing.
  return {
      status, "application/json", body.dump(-1, ' ', false, json::error_handler_t::replace), {}};
}

// The start of a board's period, in UTC: today from midnight, this week
// from Monday's midnight, or all time.
std::optional<int64_t> periodStart(const std::string& period, int64_t now) {
  // Day 0 of the epoch was a Thursday, so (0+3)%7 = 3 steps back three days to a Monday; on day 4,
  // a Monday, (4+3)%7 = 0 keeps it. Any other period yields nothing, which boardAsked turns into a
  // refusal.
  const int64_t day = now / DayMs;
  if (period == "day") return day * DayMs;
  if (period == "week") return (day - (day + 3) % 7) * DayMs;  // 1 January 1970 was a Thursday
  if (period == "all") return 0;
  return std::nullopt;
}

std::optional<Sent> sentFrom(const std::string& body) {
  // With exceptions off, malformed JSON parses to a discarded value, which is not an object, so
  // the function returns nothing instead of throwing.
  const json request = json::parse(body, nullptr, false);
  if (!request.is_object()) return std::nullopt;
  Sent sent;
  // Each of the four keys must be present and hold a string, or the whole request is unreadable;
  // extra keys are ignored.
  for (auto [key, field] : {std::pair{"ticket", &sent.token},
                            {"name", &sent.name},
                            {"replay", &sent.replay},
                            {"host", &sent.host}}) {
    const auto found = request.find(key);
    if (found == request.end() || !found->is_string()) return std::nullopt;
    *field = found->get<std::string>();
  }
  return sent;
}

bool knownHost(const std::string& host) {
  return host == "linux" || host == "windows" || host == "web";
}

// Exactly 16 lowercase hex digits, the shape keep gives its ids; other ids never reach the store.
bool gameId(const std::string& id) {
  return id.size() == 16 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// These names label the check metrics; Failed ends up as "failed".
const char* verdictName(Verdict::Kind kind) {
  switch (kind) {
    case Verdict::Finished:
      return "finished";
    case Verdict::Astray:
      return "astray";
    case Verdict::Damaged:
      return "damaged";
    case Verdict::Ticket:
      return "ticket";
    case Verdict::TooLong:
      return "too_long";
    case Verdict::Failed:
      break;
  }
  return "failed";
}

struct BoardAsked {
  std::string period;
  int64_t since;
  int32_t rows;
};

// The period and the number of rows a board's query asks for, or nothing.
std::optional<BoardAsked> boardAsked(const std::map<std::string, std::string>& query, int64_t now) {
  const auto period = query.find("period");
  // Without a period the board covers all time.
  BoardAsked asked{period == query.end() ? "all" : period->second, 0, DefaultRows};
  if (const auto limit = query.find("limit"); limit != query.end()) {
    const std::string& text = limit->second;
    // At most three digits, so stoi cannot overflow or throw: "050" gives 50, while "0" and "101"
    // to "999" pass here and are refused below.
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    asked.rows = std::stoi(text);
  }
  const std::optional<int64_t> since = periodStart(asked.period, now);
  if (!since || asked.rows < 1 || asked.rows > MaxRows) return std::nullopt;
  asked.since = *since;
  return asked;
}

std::string boardJson(const std::vector<BoardRow>& rows) {
  json games = json::array();
  for (const BoardRow& row : rows)
    games.push_back({{"place", row.place},
                     {"name", row.name},
                     {"score", row.score},
                     {"date", rfc3339(row.createdMs)},
                     {"host", row.host},
                     {"id", row.id}});
  // The same replace handler as jsonReply keeps odd names from throwing.
  return json{{"games", games}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Answers browser preflights with 204 and lets them cache the answer for a day; handle adds the
// origin header.
Reply preflight() {
  return {204,
          "text/plain",
          "",
          {{"Access-Control-Allow-Methods", "GET, POST, OPTIONS"},
           {"Access-Control-Allow-Headers", "Content-Type"},
           {"Access-Control-Max-Age", "86400"}}};
}

}  // namespace

Reply Board::refuse(const std::string& reason, const std::string& message) {
  // Every reason passed in must be a key here, since at() throws for any other.
  static const std::map<std::string, int> statuses = {
      {"damaged", 422},  {"astray", 422}, {"ticket", 403}, {"slow", 422}, {"duplicate", 409},
      {"too_long", 413}, {"name", 422},   {"limit", 429},  {"busy", 503}, {"request", 400}};
  metrics_.refusal(reason);
  Reply reply = jsonReply(statuses.at(reason), {{"error", reason}, {"message", message}});
  // Only the rate limit and the busy refusals tell clients when to retry: after 30 seconds.
  if (reason == "limit" || reason == "busy") reply.headers["Retry-After"] = "30";
  return reply;
}

bool Board::answers(const std::string& path) {
  return path.starts_with("/api/") || path == "/healthz" || path == "/metrics";
}

// Unknown /api/ paths collapse to "other" and all others to "site", so a flood of odd paths adds
// no metric labels.
std::string Board::routeOf(const std::string& path) {
  if (path == "/api/tickets") return "tickets";
  if (path == "/api/games") return "games";
  if (path == "/api/board") return "board";
  if (path.starts_with("/api/games/")) return "replay";
  if (path == "/healthz" || path == "/metrics") return path.substr(1);
  return answers(path) ? "other" : "site";
}

void Board::handle(const Request& request, const Answer& answer) {
  // Any page may use the API: it reads no cookie and trusts no origin.
  if (!request.path.starts_with("/api/")) return route(request, answer);
  // The wrapper owns a copy of answer, so the header is still added when the reply comes later
  // from a check thread.
  route(request, [answer](Reply reply) {
    reply.headers["Access-Control-Allow-Origin"] = "*";
    answer(std::move(reply));
  });
}

void Board::route(const Request& request, const Answer& answer) {
  const std::string& path = request.path;
  // HEAD is routed exactly as GET.
  const bool get = request.method == "GET" || request.method == "HEAD";
  try {
    // Any /api/ path, even an unknown one, gets the preflight reply.
    if (request.method == "OPTIONS" && path.starts_with("/api/")) return answer(preflight());
    if (request.method == "POST" && path == "/api/tickets") return issueTicket(request, answer);
    if (request.method == "POST" && path == "/api/games") return sendGame(request, answer);
    if (get && path == "/api/board") return answer(boardReply(request));
    // substr(11) drops the 11 characters of "/api/games/" and leaves the game id.
    if (get && path.starts_with("/api/games/")) return answer(replayReply(path.substr(11)));
    if (get && path == "/healthz") {
      // The health check pings the store, so a store that cannot be reached answers 503 through
      // the StoreError handler.
      store_.ping();
      return answer({200, "text/plain; charset=utf-8", "ok\n", {}});
    }
    if (get && path == "/metrics")
      return answer({200, "text/plain; version=0.0.4", metrics_.text(checks_.depth()), {}});
    answer(jsonReply(404, {{"error", "not_found"}, {"message", "There is nothing here."}}));
  } catch (const StoreError&) {
    answer(refuse("busy", "The board cannot reach its records just now; try again in a minute."));
  } catch (const std::exception&) {
    answer(
        jsonReply(500, {{"error", "internal"}, {"message", "The board failed; try again later."}}));
  }
}

void Board::issueTicket(const Request& request, const Answer& answer) {
  if (!tickets_.take(request.address))
    return answer(refuse("limit", "Too many games started from one place; try again in a minute."));
  const int64_t now = nowMs();
  // Now and then, rather than on a timer: a board with no players does nothing.
  if (randomBytes(1)[0] == 0) store_.pruneTickets(now);
  // 18 random bytes give a 24-character base64url token; the seed is filled below, the ticket is
  // issued now and is not yet used.
  Ticket ticket{game::base64Url(randomBytes(18)), 0, now, now + TicketLifeMs, false};
  // A fresh 4-byte seed is drawn, in host byte order, each time addTicket refuses the ticket.
  do {
    const std::string seed = randomBytes(4);
    std::memcpy(&ticket.seed, seed.data(), 4);
  } while (!store_.addTicket(ticket));
  answer(jsonReply(
      201,
      {{"ticket", ticket.token}, {"seed", ticket.seed}, {"expires", rfc3339(ticket.expiresMs)}}));
}

void Board::sendGame(const Request& request, const Answer& answer) {
  // The size check comes before any parsing.
  if (request.bodyTooLarge)
    return answer(refuse("too_long", "This game is longer than the two hours the board plays."));
  std::optional<Sent> sent = sentFrom(request.body);
  // Parsing and name checks run before the send allowance, so unreadable requests do not use up a
  // place's sends.
  if (!sent || !knownHost(sent->host))
    return answer(refuse("request", "The board cannot read this request."));
  if (const std::string problem = nameProblem(sent->name); !problem.empty())
    return answer(refuse("name", "This name cannot go on the board: " + problem + "."));
  if (!sends_.take(request.address))
    return answer(refuse("limit", "Too many games sent from one place; try again in a minute."));
  std::optional<std::string> replay = game::fromBase64Url(sent->replay);
  if (!replay) return answer(refuse("damaged", "This replay cannot be read: it is not base64url."));
  sent->replay = std::move(*replay);
  // Issued tokens are 24 characters; anything longer than 64 is treated as an unknown ticket
  // without asking the store.
  const std::optional<Ticket> ticket = sent->token.size() <= 64 ? store_.ticket(sent->token)
                                                                : std::nullopt;
  // This check runs before ticket validity, so resending a game that is already kept answers 409,
  // not the 403 its spent ticket would give.
  if (ticket && store_.seedOnBoard(ticket->seed))
    return answer(refuse("duplicate", "This game is already on the board."));
  if (!ticket || ticket->used || ticket->expiresMs <= nowMs())
    return answer(
        refuse("ticket", "This game's ticket was never issued, has been used or has expired."));
  // Measured from here, the check metric includes time spent waiting in the queue.
  const auto started = Steady::now();
  CheckJob job{sent->replay, ticket->seed,
               [this, ticket = *ticket, sent = *sent, answer, started](const Verdict& verdict) {
                 metrics_.check(verdictName(verdict.kind),
                                std::chrono::duration<double>(Steady::now() - started).count());
                 judge(ticket, sent, verdict, answer);
               }};
  // The queue is full or stopping; the ticket stays unspent, so the same game can be sent again.
  if (!checks_.submit(job))
    answer(refuse("busy", "The board is busy checking other games; try again in a minute."));
}

// A Failed verdict leaves the ticket good, and a Finished one goes to keep. Every other verdict
// spends the ticket first, so a bad replay cannot be retried on it.
void Board::judge(const Ticket& ticket, Sent sent, const Verdict& verdict, const Answer& answer) {
  try {
    if (verdict.kind == Verdict::Failed)
      return answer(
          refuse("busy", "The board could not play this game just now; try again in a minute."));
    if (verdict.kind == Verdict::Finished) return answer(keep(ticket, sent, verdict));
    store_.spendTicket(ticket.token);
    switch (verdict.kind) {
      case Verdict::Astray:
        return answer(refuse(
            "astray", "This game went its own way in second " + std::to_string(verdict.second) +
                          " when the board played it: its input does not give its score."));
      case Verdict::Ticket:
        return answer(refuse("ticket", "This game was not played on its ticket's seed."));
      case Verdict::TooLong:
        return answer(
            refuse("too_long", "This game is longer than the two hours the board plays."));
      default:
        return answer(refuse("damaged", "This replay cannot be read: it " + verdict.words + "."));
    }
  } catch (const StoreError&) {
    answer(refuse("busy", "The board cannot reach its records just now; try again in a minute."));
  }
}

Reply Board::keep(const Ticket& ticket, Sent& sent, const Verdict& verdict) {
  const int64_t now = nowMs();
  const int64_t playedMs = int64_t(gameSeconds(verdict.frames) * 1000.0);
  const int64_t tookMs = now - ticket.issuedMs;
  // Refused when play time exceeds the time since issue by more than 2 s: issued 60 000 ms ago
  // with 63 000 ms played, 62 000 < 63 000.
  if (tookMs + ClockSlackMs < playedMs) {
    store_.spendTicket(ticket.token);
    return refuse("ticket", "This game is longer than the time since its ticket was issued.");
  }
  // The limit is play time plus 2% plus five minutes: 600 000 ms played allows 912 000 ms, so
  // taking 913 000 ms is "slow".
  if (tookMs > playedMs + playedMs / 50 + AllowanceMs) {
    store_.spendTicket(ticket.token);
    return refuse("slow", "This game took " + std::to_string(tookMs / 1000) + " s to play " +
                              std::to_string(playedMs / 1000) +
                              " s of frames: slowed games earn nothing.");
  }
  // The id is 16 hex digits from 8 random bytes.
  Game game{hex(randomBytes(8)), sent.name,      sent.host, verdict.words,         ticket.seed,
            verdict.score,       verdict.frames, now,       std::move(sent.replay)};
  int32_t place = 0;
  // takeGame reports the game's place through its last argument.
  switch (store_.takeGame(game, ticket.token, now, place)) {
    case Take::TicketSpent:
      return refuse("ticket", "This game's ticket has been used or has expired.");
    case Take::Duplicate:
      return refuse("duplicate", "This game is already on the board.");
    case Take::Taken:
      break;
  }
  {
    std::lock_guard lock(cacheMutex_);
    // Raised under the lock, so any cached board read after this point is rebuilt.
    ++generation_;
  }
  return jsonReply(201, {{"id", game.id}, {"place", place}, {"score", game.score}});
}

Reply Board::boardReply(const Request& request) {
  const auto asked = boardAsked(request.query, nowMs());
  if (!asked)
    return jsonReply(400,
                     {{"error", "request"},
                      {"message", "period is day, week or all; limit a number from 1 to 100."}});
  const auto [period, since, rows] = *asked;
  // The key pairs period and rows, such as "week/10".
  const std::string key = period + "/" + std::to_string(rows);
  const auto steady = Steady::now();
  {
    std::lock_guard lock(cacheMutex_);
    // A hit counts only while its second lasts and no game has been kept since it was stored.
    if (auto hit = cache_.find(key);
        hit != cache_.end() && hit->second.until > steady && hit->second.generation == generation_)
      return {200, "application/json", hit->second.body, {{"Cache-Control", "max-age=1"}}};
  }
  // The store is read outside the lock, so other reads are not blocked; two reads that miss
  // together both query, and the later write stays.
  const std::string body = boardJson(store_.board(since, rows));
  {
    std::lock_guard lock(cacheMutex_);
    cache_[key] = {body, steady + std::chrono::seconds(1), generation_};
  }
  return {200, "application/json", body, {{"Cache-Control", "max-age=1"}}};
}

Reply Board::replayReply(const std::string& id) {
  const std::optional<std::string> replay = gameId(id) ? store_.replay(id) : std::nullopt;
  if (!replay)
    return jsonReply(404, {{"error", "not_found"}, {"message", "No such game on the board."}});
  // The replay downloads as <id>.ytrp and may be cached for an hour.
  return {200,
          "application/octet-stream",
          *replay,
          {{"Content-Disposition", "attachment; filename=\"" + id + ".ytrp\""},
           {"Cache-Control", "public, max-age=3600"}}};
}

}  // namespace board
