// What the checker says of one replay, one line on its standard output:
//   finished <score> <frames> <version>   played to its end, every check held
//                                         (the version: the rest of the line)
//   astray <second>                       went another way than recorded
//   damaged <words>                       not a replay the game can read
//   ticket <seed>                         recorded on another seed
//   too_long <frames>                     longer than the board plays
// and, before playing, "playing <frames>" so that the board can give a long
// game its time.
#pragma once

#include <cstdint>
#include <string>

namespace board {

struct Verdict {
  enum Kind { Finished, Astray, Damaged, Ticket, TooLong, Failed } kind = Failed;
  int32_t score = 0;
  uint32_t frames = 0;
  uint32_t second = 0;
  std::string words;  // Damaged: why; Finished: the game's version
};

// The verdict a line of the checker states; Failed for anything else.
Verdict verdictFrom(const std::string& line);

}  // namespace board
