// The best score as every host keeps it: a decimal number in a small text,
// the rule that a kept best is only ever replaced by a higher one, the best
// game's replay kept with it as one, and the run's own best where nothing
// can be kept (yet). A host brings only the place (files beside a lock, a
// page's storage): a ScoreShelf.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform::kept {

// The longest the end of a run waits for the saves it handed on; past it
// they are dropped. So no game holds the lock of the kept files for longer.
inline constexpr std::chrono::milliseconds SaveBound{10000};
// How long a game waits for another game's lock: longer than that game's
// saves may take, so that a higher best is never dropped for impatience.
// Past it the other game has hung, and the best waits for the next save.
inline constexpr std::chrono::milliseconds LockPatience = SaveBound + std::chrono::seconds(2);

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
  // LockPatience only; held until letGo or the shelf's end. Holding it, it
  // removes what saves killed midway left aside.
  virtual std::string hold() = 0;
  virtual void letGo() = 0;
  // Puts `score` and its game (a replay's bytes) in place of the kept ones,
  // as one: both are written aside whole first, then the game is put in
  // place and the score after it. An empty `game` takes the kept game away
  // once the score is in, so that no game of another score stays beside it
  // (where that fails the score stands all the same: a game of another
  // score is never shown). A file holds scoreText.
  virtual std::string replace(int32_t score, const std::string& game) = 0;
  // Takes the kept score and its game away; nothing there is no error.
  virtual std::string remove() = 0;
};

// The best score of one run: what is kept, and the run's own best (with its
// game) where it could not be kept yet. Safe from the game's thread and the
// thread that saves. Each kind of trouble is told on standard error once.
class BestKeeper {
 public:
  // The best kept, or the run's unsaved one where that is higher. Missing,
  // damaged and unreadable count as 0; what cannot be read is never replaced.
  int32_t load(ScoreShelf& shelf);
  // A finished game's score and replay (empty when none): the run's unsaved
  // best when it is higher than the one waiting. Returns the unsaved best.
  int32_t offer(int32_t score, std::string game);
  // Writes the unsaved best, score and game as one, where it beats the
  // kept one; returns the best now known. Once it is kept, or a better one
  // is, the run holds no best of its own any more: a reset made meanwhile
  // in another game is not undone by this one. Not written, it waits for
  // the next save of the run.
  int32_t save(ScoreShelf& shelf);
  // offer, then save.
  int32_t keep(ScoreShelf& shelf, int32_t score, std::string game = {});
  // Forgets the run's best and removes the kept one with its game: false
  // when it stays.
  bool reset(ScoreShelf& shelf);
  // The unsaved best's game: the best game where nothing can be kept.
  std::string unsavedGame() const;
  // Whether a best of the run is still to be written.
  bool waiting() const { return unsaved().score > 0; }

 private:
  struct Unsaved {
    int32_t score = 0;
    std::string game;
  };

  KeptScore readKept(ScoreShelf& shelf);
  Unsaved unsaved() const;
  // The unsaved best is kept: forgotten, unless a higher one came meanwhile.
  void settled(int32_t score);
  void tellUnreadable(const std::string& path, const std::string& why);
  void tellUnkept(const ScoreShelf& shelf, const std::string& why);

  mutable std::mutex mutex_;
  Unsaved unsaved_;  // under mutex_
  std::atomic<bool> toldUnreadable_{false};
  std::atomic<bool> toldUnkept_{false};
};

}  // namespace platform::kept
