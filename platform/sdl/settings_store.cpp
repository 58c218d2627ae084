// The settings file: read whole, written whole through a temporary file and
// a rename on the thread that saves, so that a crash or a full disk never
// leaves half a file and a slow disk never holds a frame.
#include "platform/sdl/settings_store.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/kept_settings.h"
#include "platform/platform.h"
#include "platform/sdl/kept_file.h"

namespace platform {

namespace host {

std::string settingsPath(const char* xdgConfigHome, const char* home) {
  const std::string folder = kept::gameFolder(xdgConfigHome, home, ".config");
  return folder.empty() ? folder : folder + "/settings.ini";
}

}  // namespace host

namespace {

constexpr const char* NoPlace =
    "no place to keep settings: neither XDG_CONFIG_HOME nor HOME is an "
    "absolute path";

std::string failure(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + kept::why(error);
}

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

}  // namespace

std::string settingsPlace() {
  return host::settingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

int32_t readSettings(std::string& text, std::string& problem) {
  // A save handed on earlier in this run is read back, not the file before it.
  kept::finishSaves(kept::SaveBound);
  text.clear();
  problem.clear();
  const std::string path = settingsPlace();
  if (path.empty()) {
    problem = NoPlace;
    return SettingsMissing;
  }
  return kept::settingsFrom(kept::reading(folderOf(path), path, kept::MaxSettingsBytes), path, text,
                            problem);
}

// What can be known at once is answered at once; the sync and the rename
// are left to the thread that saves, which tells a failure itself.
int32_t writeSettings(const std::string& text, std::string& problem) {
  problem.clear();
  const std::string path = settingsPlace();
  if (path.empty()) {
    problem = NoPlace;
    return 0;
  }
  if (const int error = kept::makeFolders(folderOf(path)); error != 0) {
    problem = failure("cannot keep settings in the folder of", path, error);
    return 0;
  }
  if (const int error = kept::replaceable(path); error != 0) {
    problem = failure("cannot save", path, error);
    return 0;
  }
  kept::saveLater([path, text] {
    if (const int error = kept::replaceFile(path, text, 0644); error != 0)
      std::fprintf(stderr, "yuletrain: %s\n", failure("cannot save", path, error).c_str());
  });
  return 1;
}

}  // namespace platform
