// The best score kept in a file of the user's data folder (see best_store.h).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/kept_score.h"
#include "platform/platform.h"
#include "platform/sdl/best_store.h"
#include "platform/sdl/kept_file.h"

namespace platform::best {

namespace {

using kept::Found;
using kept::KeptScore;

std::string pathIn(const std::string& folder, const char* name) { return folder + "/" + name; }

}  // namespace

std::string folderFromEnvironment() {
  return kept::gameFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), ".local/share");
}

void Store::tellUnreadable(const std::string& path, const std::string& why) {
  if (toldUnreadable_.exchange(true)) return;
  std::fprintf(stderr, "yuletrain: the best score in %s %s\n", path.c_str(), why.c_str());
}

void Store::tellUnkept(const std::string& folder, const std::string& why) {
  if (toldUnkept_.exchange(true)) return;
  if (folder.empty())
    std::fprintf(stderr, "yuletrain: %s; the best score is kept for this run only\n", why.c_str());
  else
    std::fprintf(stderr,
                 "yuletrain: cannot keep the best score in %s: %s; kept for this run only\n",
                 folder.c_str(), why.c_str());
}

int32_t Store::raiseRunBest(int32_t score) {
  int32_t best = runBest_.load();
  while (score > best && !runBest_.compare_exchange_weak(best, score)) {
  }
  return std::max(best, score);
}

KeptScore Store::readKept(const std::string& folder) {
  const std::string path = pathIn(folder, FileName);
  std::string text;
  int error = kept::checkFolder(folder);
  if (error == 0) error = kept::readFile(path, kept::MaxScoreText, text);
  // A folder that is not there, or a file where a folder should be: no best yet.
  if (error == ENOENT || error == ENOTDIR) return {Found::Missing, 0};
  if (error == EFBIG) error = 0;  // far too long to be a score: damaged
  if (error != 0) {
    tellUnreadable(path, "cannot be read (" + kept::why(error) +
                             "); it is left as it is, and this run's best is kept for this "
                             "run only");
    return {Found::Unreadable, 0};
  }
  const KeptScore found = kept::scoreFromText(text);
  if (found.found == Found::Damaged) tellUnreadable(path, "is damaged; counting from 0");
  return found;
}

int32_t Store::load(const std::string& folder) {
  const int32_t run = runBest_.load();
  return folder.empty() ? run : kept::bestKnown(readKept(folder), run);
}

int32_t Store::keep(const std::string& folder, int32_t score) {
  // A best that could not be written before is offered again with this one.
  const int32_t offered = std::max(score, runBest_.load());
  if (folder.empty()) {
    tellUnkept(folder, "neither XDG_DATA_HOME nor HOME is an absolute path");
    return raiseRunBest(offered);
  }
  int error = kept::makeFolders(folder);
  if (error == 0) {
    const kept::Lock lock(pathIn(folder, LockName));
    error = lock.error();
    if (lock.held()) {
      const KeptScore found = readKept(folder);
      const std::optional<int32_t> better = kept::scoreToWrite(found, offered);
      if (!better) {
        if (found.found == Found::Unreadable) raiseRunBest(offered);
        return kept::bestKnown(found, offered);
      }
      // The folder is not synced: a crash that lost the rename would only
      // bring back the old best.
      error = kept::replaceFile(pathIn(folder, FileName), kept::scoreText(*better), 0600);
      if (error == 0) return offered;
    }
  }
  // Not written: a file that can still be read counts, and the run keeps the rest.
  const KeptScore found = readKept(folder);
  if (found.found == Found::Unreadable) return raiseRunBest(offered);  // told as unreadable
  if (!kept::scoreToWrite(found, offered)) return found.score;
  tellUnkept(folder, kept::why(error));
  return raiseRunBest(offered);
}

bool Store::reset(const std::string& folder) {
  runBest_.store(0);
  if (folder.empty()) return true;
  // Under the lock where it can be had, so that no game puts back a score
  // read before the reset. A folder that is not there holds no best.
  const std::string path = pathIn(folder, FileName);
  int error = kept::checkFolder(folder);
  if (error == ENOENT || error == ENOTDIR) return true;
  if (error == 0) {
    const kept::Lock lock(pathIn(folder, LockName));
    if (lock.error() == kept::LockTimedOut)
      error = lock.error();
    else if (unlink(path.c_str()) != 0 && errno != ENOENT)
      error = errno;
  }
  if (error == 0) return true;
  std::fprintf(stderr, "yuletrain: cannot remove %s: %s\n", path.c_str(), kept::why(error).c_str());
  return false;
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
  return folder.empty() ? std::string() : folder + "/" + best::FileName;
}

}  // namespace platform
