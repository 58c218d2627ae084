// The settings file: read whole, written whole through a temporary file and
// a rename, so that a crash or a full disk never leaves half a file.
#include "platform/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace platform {

namespace host {

namespace {

bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::string settingsPath(const char* xdgConfigHome, const char* home) {
  auto withoutEndSlashes = [](std::string directory) {
    while (!directory.empty() && directory.back() == '/') directory.pop_back();
    return directory;
  };
  // The XDG folder wins when it is set and absolute; trailing slashes are trimmed first, so
  // "/cfg/" and "/cfg" both give /cfg/yuletrain/settings.ini.
  if (absolute(xdgConfigHome)) return withoutEndSlashes(xdgConfigHome) + "/yuletrain/settings.ini";
  // Reached when XDG_CONFIG_HOME is unset, empty or relative: HOME=/home/u gives
  // /home/u/.config/yuletrain/settings.ini.
  if (absolute(home)) return withoutEndSlashes(home) + "/.config/yuletrain/settings.ini";
  // An empty path means there is no place, and both readSettings and writeSettings stop on it
  // before touching the disk.
  return {};
}

}  // namespace host

namespace {

// Larger than any settings text the game writes by far.
constexpr size_t MaxSettingsBytes = 64 * 1024;

std::string systemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Makes every missing directory of `path` up to its last "/".
bool makeParents(const std::string& path) {
  // Searching from index 1 skips the leading slash, so the root is never made; for /a/b/c.ini it
  // makes /a, then /a/b, and never the file's own name.
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string directory = path.substr(0, slash);
    // EEXIST counts as success, so a folder made on an earlier run does not stop the save.
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  // A short write is followed by another for the rest, and EINTR retries; a write of zero bytes
  // sets EIO, so the caller's errno names a cause.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

}  // namespace

std::string settingsPlace() {
  return host::settingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

int32_t readSettings(std::string& text, std::string& problem) {
  text.clear();
  problem.clear();
  const std::string path = settingsPlace();
  if (path.empty()) {
    problem = "no place to keep settings: HOME is not set";
    return SettingsMissing;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    problem = errno == ENOENT ? "no settings yet in " + path : systemError("cannot read", path);
    return errno == ENOENT ? SettingsMissing : SettingsUnreadable;
  }
  // The text is read in 4096-byte pieces until end of file; the size check after each piece stops
  // a file larger than MaxSettingsBytes at most one piece past the limit, and clears what was
  // read.
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = systemError("cannot read", path);
      close(fd);
      return SettingsUnreadable;
    }
    if (n == 0) break;
    text.append(buffer, size_t(n));
    if (text.size() > MaxSettingsBytes) {
      problem = path + " is too large to be settings";
      text.clear();
      close(fd);
      return SettingsUnreadable;
    }
  }
  close(fd);
  return SettingsRead;
}

int32_t writeSettings(const std::string& text, std::string& problem) {
  problem.clear();
  const std::string path = settingsPlace();
  if (path.empty()) {
    problem = "no place to keep settings: HOME is not set";
    return 0;
  }
  if (!makeParents(path)) {
    problem = systemError("cannot make the folder for", path);
    return 0;
  }
  // mkostemp replaces the six X's in place, which puts the temporary file in the same folder as
  // the settings file, so the rename stays on one filesystem.
  std::string temporary = path + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    problem = systemError("cannot save", path);
    return 0;
  }
  fchmod(fd, 0644);
  bool saved = writeAll(fd, text) && fsync(fd) == 0;
  // The first failure's errno is kept, because close and unlink below may change errno before the
  // message is built.
  int error = saved ? 0 : errno;
  if (close(fd) != 0 && saved) saved = false, error = errno;
  // The rename happens only after the write, sync and close have all succeeded, so the settings
  // file is either the old one or the whole new one.
  if (saved && rename(temporary.c_str(), path.c_str()) != 0) saved = false, error = errno;
  if (!saved) {
    errno = error;
    problem = systemError("cannot save", path);
    unlink(temporary.c_str());
    return 0;
  }
  return 1;
}

}  // namespace platform
