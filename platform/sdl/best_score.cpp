// The best score kept in a file of the user's data folder (see best_store.h).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sdl/best_store.h"
#include "platform/sdl/kept_file.h"
#include "platform/platform.h"

namespace platform::best {

namespace {

enum class Found { Score, Missing, Damaged, Unreadable };

struct Reading {
  Found found;
  int32_t score;
  int error;
};

std::string pathIn(const std::string& folder, const char* name) { return folder + "/" + name; }

// An absolute path without its trailing slashes; empty for anything else.
std::string absoluteFolder(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || value[0] != '/') return {};
  std::string folder = value;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder == "/" ? std::string() : folder;
}

// Digits and at most one newline after them; more than fits 32 bits is damage.
bool parseScore(const char* text, size_t length, int32_t* score) {
  if (length > 0 && text[length - 1] == '\n') --length;
  if (length == 0 || length > 10) return false;
  int64_t value = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  if (value > INT32_MAX) return false;
  *score = int32_t(value);
  return true;
}

Reading readScore(const std::string& path) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    // A folder that is not there, or a file where a folder should be: no best yet.
    const bool missing = errno == ENOENT || errno == ENOTDIR;
    return {missing ? Found::Missing : Found::Unreadable, 0, errno};
  }
  // Room for one byte more than a score takes, to tell a longer file.
  char text[16];
  size_t length = 0;
  int error = 0;
  while (length < sizeof text) {
    const ssize_t got = read(file, text + length, sizeof text - length);
    if (got > 0) {
      length += size_t(got);
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  close(file);
  if (error != 0) return {Found::Unreadable, 0, error};
  int32_t score = 0;
  if (length == sizeof text || !parseScore(text, length, &score)) return {Found::Damaged, 0, 0};
  return {Found::Score, score, 0};
}

// An exclusive flock on the folder's lock file, held until destroyed.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder) {
    file_ = open(pathIn(folder, LockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (file_ < 0) {
      error_ = errno;
      return;
    }
    while (flock(file_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      close(file_);
      file_ = -1;
      return;
    }
  }
  ~FolderLock() {
    if (file_ >= 0) close(file_);  // closing lets go of the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool held() const { return file_ >= 0; }
  int error() const { return error_; }

 private:
  int file_ = -1;
  int error_ = 0;
};

}  // namespace

std::string folderFromEnvironment() {
  const std::string data = absoluteFolder("XDG_DATA_HOME");
  if (!data.empty()) return data + "/yuletrain";
  const std::string home = absoluteFolder("HOME");
  if (!home.empty()) return home + "/.local/share/yuletrain";
  return {};
}

void Store::tellUnreadable(const std::string& path, const char* why) {
  if (toldUnreadable_) return;
  toldUnreadable_ = true;
  std::fprintf(stderr, "yuletrain: the best score in %s %s; counting from 0\n", path.c_str(), why);
}

void Store::tellUnkept(const std::string& folder, const char* why) {
  if (toldUnkept_) return;
  toldUnkept_ = true;
  if (folder.empty())
    std::fprintf(stderr, "yuletrain: %s; the best score is kept for this run only\n", why);
  else
    std::fprintf(stderr,
                 "yuletrain: cannot keep the best score in %s: %s; kept for this run only\n",
                 folder.c_str(), why);
}

int32_t Store::readKept(const std::string& folder) {
  const std::string path = pathIn(folder, FileName);
  const Reading reading = readScore(path);
  if (reading.found == Found::Damaged) tellUnreadable(path, "is damaged");
  if (reading.found == Found::Unreadable) {
    const std::string why = std::string("cannot be read (") + std::strerror(reading.error) + ")";
    tellUnreadable(path, why.c_str());
  }
  return reading.score;
}

int32_t Store::load(const std::string& folder) {
  return folder.empty() ? runBest_ : std::max(readKept(folder), runBest_);
}

int32_t Store::keep(const std::string& folder, int32_t score) {
  // A best that could not be written before is offered again with this one.
  const int32_t offered = std::max(score, runBest_);
  if (folder.empty()) {
    runBest_ = offered;
    tellUnkept(folder, "neither XDG_DATA_HOME nor HOME is set");
    return runBest_;
  }
  int error = kept::makeFolders(folder);
  if (error == 0) {
    const FolderLock lock(folder);
    error = lock.error();
    if (lock.held()) {
      const int32_t kept = readKept(folder);
      if (offered <= kept) return kept;
      // The folder is not synced: it would double the time this frame takes,
      // and a crash that lost the rename would only bring back the old best.
      error = kept::replaceFile(pathIn(folder, FileName), std::to_string(offered) + "\n", 0600);
      if (error == 0) return offered;
    }
  }
  // Not written: a file that can still be read counts, and the run keeps the rest.
  const int32_t kept = readKept(folder);
  if (offered <= kept) return kept;
  runBest_ = offered;
  tellUnkept(folder, std::strerror(error));
  return offered;
}

bool Store::reset(const std::string& folder) {
  runBest_ = 0;
  if (folder.empty()) return true;
  // Under the lock where it can be had, so that no game puts back a score
  // read before the reset. A folder that is not there holds no best.
  const FolderLock lock(folder);
  const std::string path = pathIn(folder, FileName);
  if (unlink(path.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR) return true;
  std::fprintf(stderr, "yuletrain: cannot remove %s: %s\n", path.c_str(), std::strerror(errno));
  return false;
}

}  // namespace platform::best

namespace platform {

namespace {

best::Store store;

}  // namespace

// The folder is looked up at every call: it follows the environment.
int32_t loadBestScore() { return store.load(best::folderFromEnvironment()); }

int32_t keepBestScore(int32_t score) { return store.keep(best::folderFromEnvironment(), score); }

int32_t resetBestScore() { return store.reset(best::folderFromEnvironment()) ? 1 : 0; }

std::string bestScoreLocation() {
  const std::string folder = best::folderFromEnvironment();
  return folder.empty() ? std::string() : folder + "/" + best::FileName;
}

}  // namespace platform
