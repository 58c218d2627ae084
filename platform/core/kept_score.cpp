/*
 * Reads and writes the kept best score, and runs BestKeeper, which holds the run's unsaved best
 * under a mutex and squares it with what a ScoreShelf keeps. save takes the shelf's lock, reads
 * the kept score and writes only a higher one. Once that score, or a better one, is kept, it
 * forgets the run's best through settled. When the lock or the write fails, it reads again and
 * keeps the unsaved best for the next save. Unreadable and unkept scores are each told on stderr
 * once, through atomic flags; reset lets only the unreadable one be told again.
 */
#include "platform/core/kept_score.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace platform::kept {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A game that cannot be kept (a full disk) must not cost its score: the
// score goes alone then, and no game of another score stays beside it.
std::string replaceBest(ScoreShelf& shelf, int32_t score, const std::string& game) {
  // When the write with its game fails, the score is written again with an empty game, which takes
  // away the kept game; that second attempt's error is returned.
  const std::string why = shelf.replace(score, game);
  if (why.empty() || game.empty()) return why;
  std::fprintf(stderr,
               "yuletrain: cannot keep the best game's replay in %s: %s; the best score is kept "
               "without it\n",
               shelf.folder().c_str(), why.c_str());
  return shelf.replace(score, {});
}

}  // namespace

KeptScore scoreFromText(std::string_view text) {
  constexpr KeptScore damaged{Found::Damaged, 0};
  // Checked before trimming, so a huge text of blanks is damaged too.
  if (text.size() > MaxScoreText) return damaged;
  std::string_view digits = trimmed(text);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return damaged;
  int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return damaged;
    // Clamping at each step keeps the value within int64_t: "99999999999" gives 2147483647.
    value = std::min<int64_t>(value * 10 + (c - '0'), INT32_MAX);
  }
  return {Found::Score, int32_t(value)};
}

std::string scoreText(int32_t score) { return std::to_string(score) + "\n"; }

std::optional<int32_t> scoreToWrite(const KeptScore& kept, int32_t offered) {
  // An equal score is not written again. Missing and damaged carry 0, so any positive offer
  // replaces them, but an offer of 0 does not.
  if (kept.found == Found::Unreadable || offered <= kept.score) return std::nullopt;
  return offered;
}

// Only a Score carries anything but 0, so otherwise this is simply the offer.
int32_t bestKnown(const KeptScore& kept, int32_t offered) { return std::max(kept.score, offered); }

void BestKeeper::tellUnreadable(const std::string& path, const std::string& why) {
  // exchange answers the flag's earlier value, so only the first call prints.
  if (toldUnreadable_.exchange(true)) return;
  std::fprintf(stderr, "yuletrain: the best score in %s %s\n", path.c_str(), why.c_str());
}

void BestKeeper::tellUnkept(const ScoreShelf& shelf, const std::string& why) {
  if (toldUnkept_.exchange(true)) return;
  const std::string folder = shelf.folder();
  if (folder.empty())
    std::fprintf(stderr, "yuletrain: %s; the best score is kept for this run only\n", why.c_str());
  else
    std::fprintf(stderr,
                 "yuletrain: cannot keep the best score in %s: %s; kept for this run only\n",
                 folder.c_str(), why.c_str());
}

// Hands out a copy taken under the lock, so callers work on a snapshot while offer may change it
// from another thread.
BestKeeper::Unsaved BestKeeper::unsaved() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return unsaved_;
}

std::string BestKeeper::unsavedGame() const { return unsaved().game; }

int32_t BestKeeper::offer(int32_t score, std::string game) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Strictly higher only: an equal score keeps the earlier game.
  if (score > unsaved_.score) unsaved_ = {score, std::move(game)};
  return unsaved_.score;
}

void BestKeeper::settled(int32_t score) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Clears only when no higher score came meanwhile: with 50 saved and 70 offered since, 70 stays
  // waiting.
  if (unsaved_.score <= score) unsaved_ = {};
}

KeptScore BestKeeper::readKept(ScoreShelf& shelf) {
  const Reading reading = shelf.read();
  switch (reading.is) {
    case Reading::Is::Missing:
      return {Found::Missing, 0};
    case Reading::Is::Failed:
      tellUnreadable(shelf.path(), "cannot be read (" + reading.why +
                                       "); it is left as it is, and this run's best is kept "
                                       "for this run only");
      return {Found::Unreadable, 0};
    case Reading::Is::TooLong:
      break;  // far too long to be a score: damaged
    case Reading::Is::Text: {
      const KeptScore found = scoreFromText(reading.text);
      if (found.found == Found::Score) return found;
      break;
    }
  }
  tellUnreadable(shelf.path(), "is damaged; counting from 0");
  return {Found::Damaged, 0};
}

int32_t BestKeeper::load(ScoreShelf& shelf) {
  const int32_t run = unsaved().score;
  // With no folder nothing is read, and the run's own best is all there is.
  return shelf.folder().empty() ? run : bestKnown(readKept(shelf), run);
}

int32_t BestKeeper::keep(ScoreShelf& shelf, int32_t score, std::string game) {
  offer(score, std::move(game));
  return save(shelf);
}

int32_t BestKeeper::save(ScoreShelf& shelf) {
  const Unsaved offered = unsaved();
  if (shelf.folder().empty()) {
    tellUnkept(shelf, shelf.whyNowhere());
    return offered.score;
  }
  std::string why = shelf.hold();
  if (why.empty()) {
    const KeptScore found = readKept(shelf);
    const std::optional<int32_t> better = scoreToWrite(found, offered.score);
    if (!better) {
      // Nothing to write means the kept score is at least as high, so the run's best is done; an
      // unreadable one leaves it waiting.
      if (found.found != Found::Unreadable) settled(offered.score);
      return bestKnown(found, offered.score);
    }
    why = replaceBest(shelf, *better, offered.game);
    if (why.empty()) {
      settled(offered.score);
      return offered.score;
    }
    // The lock is released before the read below, which runs without it, as it also does when hold
    // failed.
    shelf.letGo();
  }
  // Not written: a kept score that can still be read counts, and the run
  // keeps the rest for its next save.
  const KeptScore found = readKept(shelf);
  if (found.found == Found::Unreadable) return offered.score;  // told as unreadable
  // The kept score is now at least the offer (another game may have written a higher one), so that
  // one is shown and the run's best is dropped.
  if (!scoreToWrite(found, offered.score)) {
    settled(offered.score);
    return found.score;
  }
  tellUnkept(shelf, why);
  return offered.score;
}

bool BestKeeper::reset(ScoreShelf& shelf) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    unsaved_ = {};
  }
  // What is kept after a reset is news again.
  toldUnreadable_.store(false);
  // With nowhere to keep, forgetting the run's best is the whole reset.
  if (shelf.folder().empty()) return true;
  const std::string why = shelf.remove();
  if (why.empty()) return true;
  std::fprintf(stderr, "yuletrain: cannot remove %s: %s\n", shelf.path().c_str(), why.c_str());
  return false;
}

}  // namespace platform::kept
