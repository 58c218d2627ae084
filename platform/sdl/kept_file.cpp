#include "platform/sdl/kept_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <thread>

namespace platform::kept {

namespace {

SyncFile syncFile = ::fsync;

std::string withoutEndSlashes(std::string folder) {
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder;
}

bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

bool writeAll(int file, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(file, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = EIO;
      return false;
    }
    done += size_t(wrote);
  }
  return true;
}

// Opens without following a link and without blocking on a FIFO, and keeps
// only a regular file. The descriptor, or -1 with `error` set.
int openRegular(const std::string& path, int flags, int& error) {
  const int file = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (file < 0) {
    error = errno;
    return -1;
  }
  struct stat status {};
  if (fstat(file, &status) != 0)
    error = errno;
  else if (!S_ISREG(status.st_mode))
    error = NotRegular;
  else
    return file;
  close(file);
  return -1;
}

// A file the player names, which may be a pipe (/dev/stdin, a FIFO): opened
// without waiting for a writer, then read to its end as it comes. A FIFO
// with no writer reads as empty.
int openNamed(const std::string& path, int& error) {
  const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) {
    error = errno;
    return -1;
  }
  const int flags = fcntl(file, F_GETFL);
  if (flags == -1 || fcntl(file, F_SETFL, flags & ~O_NONBLOCK) == -1) {
    error = errno;
    close(file);
    return -1;
  }
  return file;
}

// The temporary files of the save that is running, for a signal handler to
// remove: a path is written before its `set` is raised. More than a save
// makes at once are left to removeLeftovers.
struct Temporary {
  char path[PATH_MAX];
  std::atomic<bool> set{false};
};
Temporary temporaries[2];
std::atomic<bool> running{false};

void noteTemporary(size_t slot, const std::string& path) {
  if (slot >= std::size(temporaries) || path.size() >= sizeof temporaries[slot].path) return;
  std::memcpy(temporaries[slot].path, path.c_str(), path.size() + 1);
  temporaries[slot].set.store(true);
}

void forgetTemporaries() {
  for (Temporary& temporary : temporaries) temporary.set.store(false);
}

// A temporary file of ours for `name`: mkostemp's six characters after it.
bool leftoverOf(const std::string& entry, const std::string& name) {
  return entry.size() == name.size() + 7 && entry.starts_with(name + ".");
}

// Writes `text` to a new temporary file beside `path`, synced: 0 with its
// name in `temporary` (noted in `slot` for a signal handler from the
// start), or the error (and no file).
int writeAside(const std::string& path, const std::string& text, mode_t mode, size_t slot,
               std::string& temporary) {
  temporary = path + ".XXXXXX";
  const int file = mkostemp(temporary.data(), O_CLOEXEC);
  if (file < 0) return errno;
  noteTemporary(slot, temporary);
  bool written = fchmod(file, mode) == 0 && writeAll(file, text) && syncFile(file) == 0;
  int error = written ? 0 : errno;
  if (close(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written) return 0;
  unlink(temporary.c_str());
  return error != 0 ? error : EIO;
}

// One thread saves, in the order the saves were handed on. Made once and
// never destroyed: it may still be in a sync when the process ends.
struct Saver {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::function<void()>> jobs;
  bool busy = false;

  void work() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return !jobs.empty(); });
      std::function<void()> job = std::move(jobs.front());
      jobs.pop_front();
      busy = true;
      running.store(true);
      lock.unlock();
      job();
      lock.lock();
      running.store(false);
      busy = false;
      changed.notify_all();
    }
  }
};

std::atomic<Saver*> madeSaver{nullptr};

// Started by the first save: a run that saves nothing has no such thread.
Saver& saver() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto* s = new Saver;
    std::thread([s] { s->work(); }).detach();
    madeSaver.store(s);
  });
  return *madeSaver.load();
}

}  // namespace

std::string why(int error) {
  switch (error) {
    case NotRegular:
      return "not a regular file";
    case NotOwned:
      return "the folder belongs to another user";
    case OpenToAll:
      return "anyone may write to the folder";
    case LockTimedOut:
      return "another game has held its lock for more than " +
             std::to_string(LockPatience.count() / 1000) + " s";
    case ELOOP:
      return "a symbolic link, which is not followed";
    default:
      return std::strerror(error);
  }
}

std::string gameFolder(const char* base, const char* home, const char* underHome) {
  if (absolute(base)) return withoutEndSlashes(base) + "/yuletrain";
  if (absolute(home)) return withoutEndSlashes(home) + "/" + underHome + "/yuletrain";
  return {};
}

int checkFolder(const std::string& folder) {
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0) return errno;
  if (!S_ISDIR(status.st_mode)) return ENOTDIR;
  if (status.st_uid != geteuid()) return NotOwned;
  if ((status.st_mode & S_IWOTH) != 0) return OpenToAll;
  return 0;
}

int makeFolders(const std::string& folder) {
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) return checkFolder(folder);
  }
}

int readFile(const std::string& path, size_t limit, std::string& text, NamedBy namedBy) {
  text.clear();
  int error = 0;
  const int file = namedBy == NamedBy::Game ? openRegular(path, O_RDONLY, error)
                                            : openNamed(path, error);
  if (file < 0) return error;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(file, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      error = got < 0 ? errno : 0;
      break;
    }
    text.append(buffer, size_t(got));
    if (text.size() > limit) {
      error = EFBIG;
      break;
    }
  }
  close(file);
  if (error != 0) text.clear();
  return error;
}

Reading reading(const std::string& folder, const std::string& path, size_t limit) {
  Reading read;
  int error = checkFolder(folder);
  if (error == 0) error = readFile(path, limit, read.text);
  if (error == 0)
    read.is = Reading::Is::Text;
  else if (error == ENOENT || error == ENOTDIR)
    read.is = Reading::Is::Missing;
  else if (error == EFBIG)
    read.is = Reading::Is::TooLong;
  else
    read = {Reading::Is::Failed, {}, why(error)};
  return read;
}

int replaceable(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
  return S_ISREG(status.st_mode) ? 0 : NotRegular;
}

Lock::Lock(const std::string& path) {
  file_ = openRegular(path, O_RDWR | O_CREAT, error_);
  if (file_ < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + LockPatience;
  while (flock(file_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    error_ = errno == EWOULDBLOCK ? LockTimedOut : errno;
    if (error_ != LockTimedOut || std::chrono::steady_clock::now() >= deadline) {
      close(file_);
      file_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  error_ = 0;
}

Lock::~Lock() {
  if (file_ >= 0) close(file_);  // closing lets go of the lock
}

int replaceFile(const std::string& path, const std::string& text, mode_t mode) {
  return replaceFiles({{path, text}}, mode);
}

int replaceFiles(const std::vector<NewFile>& files, mode_t mode) {
  std::vector<std::string> aside(files.size());
  int error = 0;
  for (size_t i = 0; i < files.size() && error == 0; ++i) {
    error = writeAside(files[i].path, files[i].text, mode, i, aside[i]);
    if (error != 0) aside[i].clear();
  }
  for (size_t i = 0; i < files.size() && error == 0; ++i) {
    if (rename(aside[i].c_str(), files[i].path.c_str()) == 0)
      aside[i].clear();
    else
      error = errno;
  }
  for (const std::string& left : aside)
    if (!left.empty()) unlink(left.c_str());
  forgetTemporaries();
  return error;
}

void removeLeftovers(const std::string& folder, const std::vector<std::string>& names) {
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    const std::string entryName = entry->d_name;
    for (const std::string& name : names)
      if (leftoverOf(entryName, name)) unlinkat(dirfd(listing), entry->d_name, 0);
  }
  closedir(listing);
}

void saveLater(std::function<void()> job) {
  Saver& s = saver();
  const std::lock_guard<std::mutex> lock(s.mutex);
  s.jobs.push_back(std::move(job));
  s.changed.notify_all();
}

bool finishSaves(std::chrono::milliseconds bound) {
  if (madeSaver.load() == nullptr) return true;
  Saver& s = *madeSaver.load();
  std::unique_lock<std::mutex> lock(s.mutex);
  if (s.changed.wait_for(lock, bound, [&s] { return s.jobs.empty() && !s.busy; })) return true;
  s.jobs.clear();
  dropUnfinishedSave();
  return false;
}

bool saveRunning() { return running.load(); }

void dropUnfinishedSave() {
  for (Temporary& temporary : temporaries)
    if (temporary.set.load()) unlink(temporary.path);
}

void setSyncFile(SyncFile sync) { syncFile = sync != nullptr ? sync : ::fsync; }

}  // namespace platform::kept
