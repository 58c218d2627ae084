// The best score as every host keeps it: a decimal number in a small text,
// the rule that a kept best is only ever replaced by a higher one, and the
// run's own best where nothing can be kept. A host brings only the place
// (a file beside its lock, a page's storage): a ScoreShelf.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::kept {

// What a look at the kept best found.
enum class Found {
  Score,       // a number
  Missing,     // nothing kept yet
  Damaged,     // something kept that holds no number
  Unreadable,  // something kept that could not be read: neither 0 nor damage
};

struct KeptScore {
  Found found = Found::Missing;
  int32_t score = 0;  // 0 unless found is Score
};

// The longest text worth reading as a score; a longer one is damaged.
inline constexpr size_t MaxScoreText = 256;

// What a person would call the number in `text`: digits with an optional
// leading +, with blanks and line ends around them. One too large for a
// score counts as the largest; anything else (no digits, two numbers, a
// minus, other characters) is damage.
KeptScore scoreFromText(std::string_view text);

// The text that keeps `score`.
std::string scoreText(int32_t score);

// The score to write in place of what was found, or nothing: a best is never
// lowered, and what could not be read is never replaced.
std::optional<int32_t> scoreToWrite(const KeptScore& kept, int32_t offered);

// The best a game may show: the kept one or the offered one, the higher.
int32_t bestKnown(const KeptScore& kept, int32_t offered);

// What a host found where a text is kept.
struct Reading {
  enum class Is { Text, Missing, TooLong, Failed };
  Is is = Is::Missing;
  std::string text;  // Text: what is kept
  std::string why;   // Failed: the host's words for it
};

// Where a host keeps the best score. Errors come back as the host's words;
// empty when all went well.
class ScoreShelf {
 public:
  virtual ~ScoreShelf() = default;
  // For messages: the folder (empty when there is nowhere to keep a best,
  // and then whyNowhere says why) and the place of the score itself.
  virtual std::string folder() const = 0;
  virtual std::string whyNowhere() const = 0;
  virtual std::string path() const = 0;
  // The kept text, whole, up to MaxScoreText bytes.
  virtual Reading read() = 0;
  // Makes the folder where need be and takes the lock other games take, for
  // a bounded time only; held until letGo or the shelf's end.
  virtual std::string hold() = 0;
  virtual void letGo() = 0;
  // Puts `score` in place of the kept one, whole (a file holds scoreText).
  virtual std::string replace(int32_t score) = 0;
  // Takes the kept score away; nothing there is no error.
  virtual std::string remove() = 0;
};

// The best score of one run: what is kept, and the run's own best where it
// could not be (yet). Safe from the game's thread and the thread that saves.
// Each kind of trouble is told on standard error once.
class BestKeeper {
 public:
  // The best kept, or the run's own where that is higher. Missing, damaged
  // and unreadable count as 0; what cannot be read is never replaced.
  int32_t load(ScoreShelf& shelf);
  // Writes `score` (or the run's own best, when higher) where it beats the
  // kept one; returns the best now known, never lower than the offer.
  int32_t keep(ScoreShelf& shelf, int32_t score);
  // Forgets the run's best and removes the kept one: false when it stays.
  bool reset(ScoreShelf& shelf);
  // Makes `score` the run's own best when it is higher; returns the run's best.
  int32_t raiseRunBest(int32_t score);
  // Whether the shelf holds `score` as its best: a game's replay is kept
  // beside the best only while its score is the one kept.
  static bool holds(ScoreShelf& shelf, int32_t score);
  // Under the shelf's lock, runs `write` only while `score` is the best kept:
  // how every host keeps the best game beside the best score. Returns why
  // nothing could be written (`write`'s own reason included), or "" when it
  // was written or was not owed.
  static std::string keepBeside(ScoreShelf& shelf, int32_t score,
                                const std::function<std::string()>& write);

 private:
  KeptScore readKept(ScoreShelf& shelf);
  void tellUnreadable(const std::string& path, const std::string& why);
  void tellUnkept(const ScoreShelf& shelf, const std::string& why);

  std::atomic<int32_t> runBest_{0};  // the best not (yet) written
  std::atomic<bool> toldUnreadable_{false};
  std::atomic<bool> toldUnkept_{false};
};

}  // namespace platform::kept
