#include "server/verdict.h"

#include <sstream>

namespace board {

Verdict verdictFrom(const std::string& line) {
  std::istringstream in(line);
  std::string kind;
  in >> kind;
  Verdict v;
  if (kind == "finished" && in >> v.score >> v.frames) {
    // The version is the rest of the line, as the replay gave it: it may be
    // empty or hold spaces.
    v.kind = Verdict::Finished;
    std::getline(in >> std::ws, v.words);
  } else if (kind == "astray" && in >> v.second) {
    v.kind = Verdict::Astray;
  } else if (kind == "damaged") {
    v.kind = Verdict::Damaged;
    std::getline(in >> std::ws, v.words);
  } else if (kind == "ticket") {
    v.kind = Verdict::Ticket;
  } else if (kind == "too_long" && in >> v.frames) {
    v.kind = Verdict::TooLong;
  }
  return v;
}

}  // namespace board
