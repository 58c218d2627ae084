// The best score kept in a file of the user's data folder (see best_store.h).
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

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

std::string FileShelf::hold() {
  if (const int error = kept::makeFolders(folder_); error != 0) return kept::why(error);
  lock_.emplace(folder_ + "/" + LockName);
  if (lock_->held()) return {};
  const int error = lock_->error();
  lock_.reset();
  return kept::why(error);
}

// The folder is not synced: a crash that lost the rename would only bring
// back the old best.
std::string FileShelf::replace(int32_t score) {
  const int error = kept::replaceFile(path(), kept::scoreText(score), 0600);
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
  }
  return error == 0 ? std::string() : kept::why(error);
}

int32_t Store::load(const std::string& folder) {
  FileShelf shelf(folder);
  return keeper_.load(shelf);
}

int32_t Store::keep(const std::string& folder, int32_t score) {
  FileShelf shelf(folder);
  return keeper_.keep(shelf, score);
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

// The folder is looked up at every call: it follows the environment.
int32_t loadBestScore() {
  kept::finishSaves(kept::SaveBound);
  return store.load(best::folderFromEnvironment());
}

// The file is read here, so that the game shows a best another game kept
// meanwhile; the write, under the lock, is left to the thread that saves.
int32_t keepBestScore(int32_t score) {
  const std::string folder = best::folderFromEnvironment();
  // Until the write is done, the run holds the score itself: the game is
  // never shown a lower best meanwhile.
  store.raiseRunBest(score);
  const int32_t known = store.load(folder);
  kept::saveLater([folder, score] { store.keep(folder, score); });
  return known;
}

int32_t resetBestScore() {
  kept::finishSaves(kept::SaveBound);
  return store.reset(best::folderFromEnvironment()) ? 1 : 0;
}

std::string bestScoreLocation() {
  const std::string folder = best::folderFromEnvironment();
  return folder.empty() ? std::string() : best::FileShelf(folder).path();
}

}  // namespace platform
