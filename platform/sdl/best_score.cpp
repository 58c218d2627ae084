// The best score and its game kept in files of the user's data folder (see
// best_store.h).
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/kept_score.h"
#include "platform/platform.h"
#include "platform/sdl/best_store.h"
#include "platform/sdl/kept_file.h"

namespace platform::best {

std::string folderFromEnvironment() {
  return kept::gameFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), ".local/share");
}

std::string FileShelf::whyNowhere() const {
  return "neither XDG_DATA_HOME nor HOME is an absolute path";
}

kept::Reading FileShelf::read() { return kept::reading(folder_, path(), kept::MaxScoreText); }

// Once the lock is held no save of these files is running: what a killed
// one left aside goes.
std::string FileShelf::hold() {
  if (const int error = kept::makeFolders(folder_); error != 0) return kept::why(error);
  lock_.emplace(folder_ + "/" + LockName);
  if (lock_->held()) {
    kept::removeLeftovers(folder_, {FileName, ReplayName});
    return {};
  }
  const int error = lock_->error();
  lock_.reset();
  return kept::why(error);
}

// The folder is not synced: a crash that lost a rename would only bring back
// the old best, or leave a game no score owns, which is never shown.
std::string FileShelf::replace(int32_t score, const std::string& game) {
  std::vector<kept::NewFile> files;
  if (!game.empty()) files.push_back({replayPath(), game});
  files.push_back({path(), kept::scoreText(score)});
  const int error = kept::replaceFiles(files, 0600);
  if (error == 0 && game.empty()) unlink(replayPath().c_str());
  return error == 0 ? std::string() : kept::why(error);
}

// Under the lock where it can be had, so that no game puts back a score read
// before the reset. A folder that is not there holds no best.
std::string FileShelf::remove() {
  int error = kept::checkFolder(folder_);
  if (error == ENOENT || error == ENOTDIR) return {};
  if (error == 0) {
    const kept::Lock lock(folder_ + "/" + LockName);
    if (lock.error() == kept::LockTimedOut)
      error = lock.error();
    else if (unlink(path().c_str()) != 0 && errno != ENOENT)
      error = errno;
    else if (unlink(replayPath().c_str()) != 0 && errno != ENOENT)
      error = errno;
  }
  return error == 0 ? std::string() : kept::why(error);
}

int32_t Store::load(const std::string& folder) {
  FileShelf shelf(folder);
  return keeper_.load(shelf);
}

int32_t Store::save(const std::string& folder) {
  FileShelf shelf(folder);
  return keeper_.save(shelf);
}

bool Store::reset(const std::string& folder) {
  FileShelf shelf(folder);
  return keeper_.reset(shelf);
}

}  // namespace platform::best

namespace platform {

namespace {

best::Store store;

}  // namespace

void best::saveWhatWaits() {
  const std::string folder = best::folderFromEnvironment();
  if (!folder.empty() && store.waiting()) kept::saveLater([folder] { store.save(folder); });
}

// The folder is looked up at every call: it follows the environment.
int32_t loadBestScore() {
  kept::finishSaves(kept::SaveBound);
  return store.load(best::folderFromEnvironment());
}

// The file is read here, so that the game shows a best another game kept
// meanwhile; the write, under the lock, is left to the thread that saves.
int32_t keepBestScore(int32_t score, const std::string& game) {
  const std::string folder = best::folderFromEnvironment();
  // Until the write is done, the run holds the score itself: the game is
  // never shown a lower best meanwhile.
  store.offer(score, game);
  const int32_t known = store.load(folder);
  kept::saveLater([folder] { store.save(folder); });
  return known;
}

int32_t resetBestScore() {
  kept::finishSaves(kept::SaveBound);
  return store.reset(best::folderFromEnvironment()) ? 1 : 0;
}

int32_t loadBestReplay(std::string& replay, std::string& problem) {
  kept::finishSaves(kept::SaveBound);
  const std::string folder = best::folderFromEnvironment();
  if (folder.empty()) {
    replay = store.unsavedGame();
    return replay.empty() ? 0 : 1;
  }
  const best::FileShelf shelf(folder);
  // The same rules as for the score: a folder another user owns or anyone
  // may write to is refused, and a link or a FIFO is not a kept file.
  kept::Reading read = kept::reading(folder, shelf.replayPath(), ReplayFileLimit);
  switch (read.is) {
    case kept::Reading::Is::Text:
      replay = std::move(read.text);
      return 1;
    case kept::Reading::Is::Missing:
      return 0;
    case kept::Reading::Is::TooLong:
      problem = shelf.replayPath() + " is far too large to be a Yuletrain replay";
      return -1;
    case kept::Reading::Is::Failed:
      break;
  }
  problem = shelf.replayPath() + ": " + read.why;
  return -1;
}

std::string bestReplayLocation() {
  const std::string folder = best::folderFromEnvironment();
  return folder.empty() ? std::string() : best::FileShelf(folder).replayPath();
}

std::string bestScoreLocation() {
  const std::string folder = best::folderFromEnvironment();
  return folder.empty() ? std::string() : best::FileShelf(folder).path();
}

}  // namespace platform
