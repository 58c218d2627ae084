// The settings file: read whole, written whole through a temporary file and
// a rename, so that a crash or a full disk never leaves half a file.
#include "platform/sdl/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/kept_file.h"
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
  if (absolute(xdgConfigHome)) return withoutEndSlashes(xdgConfigHome) + "/yuletrain/settings.ini";
  if (absolute(home)) return withoutEndSlashes(home) + "/.config/yuletrain/settings.ini";
  return {};
}

}  // namespace host

namespace {

// Larger than any settings text the game writes by far.
constexpr size_t MaxSettingsBytes = 64 * 1024;

std::string systemError(const std::string& what, const std::string& path, int error = errno) {
  return what + " " + path + ": " + std::strerror(error);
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
  if (const int error = kept::makeFolders(path.substr(0, path.rfind('/'))); error != 0) {
    problem = systemError("cannot make the folder for", path, error);
    return 0;
  }
  if (const int error = kept::replaceFile(path, text, 0644); error != 0) {
    problem = systemError("cannot save", path, error);
    return 0;
  }
  return 1;
}

}  // namespace platform
