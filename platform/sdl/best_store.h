// The desktop's best-score store: one small file in the user's data folder,
// and the best game's replay beside it. The best-score operations of
// platform.h use one store for the whole run; tests make stores of their own
// on folders of their own.
//
// The file holds the score in decimal and a newline. A new best replaces it
// and its replay whole (temporary files in the same folder, both synced,
// then renamed: the replay first), so a reader sees the old file or the new
// one, never a mix. Writers take an exclusive flock on a lock file beside it
// for the read, compare and replace, so two games ending at once cannot put
// a lower score over a higher one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/kept_score.h"
#include "platform/sdl/kept_file.h"

namespace platform::best {

inline constexpr const char* FileName = "best-score";
inline constexpr const char* LockName = "best-score.lock";
inline constexpr const char* ReplayName = "best-game.ytrp";

// $XDG_DATA_HOME/yuletrain, or $HOME/.local/share/yuletrain when that is not
// set; a variable that is not an absolute path counts as not set. Empty
// when neither is set: the best is then kept for the run only.
//
// The file is opened without following a link or blocking, only a regular
// file is read, and a folder another user owns or anyone may write to is
// refused, for the replay too. The lock is waited for a bounded time.
std::string folderFromEnvironment();

// The best-score file and its lock in one folder: what the shared keeper
// needs of a desktop. Made for one call; the lock is held until its end.
class FileShelf : public kept::ScoreShelf {
 public:
  explicit FileShelf(std::string folder) : folder_(std::move(folder)) {}
  std::string folder() const override { return folder_; }
  std::string whyNowhere() const override;
  std::string path() const override { return folder_ + "/" + FileName; }
  std::string replayPath() const { return folder_ + "/" + ReplayName; }
  kept::Reading read() override;
  std::string hold() override;
  void letGo() override { lock_.reset(); }
  std::string replace(int32_t score, const std::string& game) override;
  std::string remove() override;

 private:
  std::string folder_;
  std::optional<kept::Lock> lock_;
};

// A store may be used from the game's thread and the thread that saves.
class Store {
 public:
  // The best kept in the folder's file, or the run's unsaved best where that
  // is higher. A missing file is 0; a damaged or unreadable one is 0 too,
  // told on standard error once. What cannot be read is never replaced.
  int32_t load(const std::string& folder);
  // Writes the score and its game (a replay's bytes, or none) when it beats
  // the file's (making the folder if need be); returns the best now known.
  // Where the file cannot be written the score waits for the run's next
  // save, told on standard error once.
  int32_t keep(const std::string& folder, int32_t score, std::string game = {}) {
    keeper_.offer(score, std::move(game));
    return save(folder);
  }
  // The two halves of keep: the game's thread offers, the thread that saves
  // saves.
  int32_t offer(int32_t score, std::string game) { return keeper_.offer(score, std::move(game)); }
  int32_t save(const std::string& folder);
  // Removes the file and its game, and forgets the run's unsaved best: true
  // when no best is kept any more; false when the file stays (told).
  bool reset(const std::string& folder);
  // The best game where nothing can be kept.
  std::string unsavedGame() const { return keeper_.unsavedGame(); }
  bool waiting() const { return keeper_.waiting(); }

 private:
  kept::BestKeeper keeper_;
};

// At the run's end: a best of the run that could not be written yet (its
// lock was held past patience) is handed on once more, so that it is lost
// only when the end's own wait for the saves runs out, which is told.
void saveWhatWaits();

}  // namespace platform::best
