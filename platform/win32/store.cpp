// What the player keeps on Windows: settings.ini, best-score and the best
// game's replay, best-game.ytrp (kept with it as one), in %APPDATA%\Yuletrain (the file work is in
// kept_file.h; what a score and the settings mean is the shared keeper's and
// the game's).
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/kept_score.h"
#include "platform/core/kept_settings.h"
#include "platform/platform.h"
#include "platform/win32/kept_file.h"
#include "platform/win32/win32_host.h"

namespace platform {

namespace {

constexpr wchar_t SettingsName[] = L"settings.ini";
using best::ReplayName;
constexpr const char* NoFolder = "there is no application data folder";

}  // namespace

namespace best {

std::string FileShelf::whyNowhere() const { return NoFolder; }

std::string FileShelf::path() const { return kept::narrow(kept::pathIn(folder_, FileName)); }

kept::Reading FileShelf::read() {
  return kept::reading(kept::pathIn(folder_, FileName), kept::MaxScoreText);
}

// Once the lock is held no save of these files is running: what a killed
// one left aside goes.
std::string FileShelf::hold() {
  if (const DWORD error = kept::makeFolders(folder_); error != 0) return kept::why(error);
  lock_.emplace(kept::pathIn(folder_, LockName));
  if (lock_->held()) {
    kept::removeLeftovers(folder_, {FileName, ReplayName});
    return {};
  }
  const DWORD error = lock_->error();
  lock_.reset();
  return kept::why(error);
}

// What cannot be read is never replaced: a game's place that cannot be read
// fails the game, and the score goes alone.
std::string FileShelf::replace(int32_t score, const std::string& game) {
  const std::wstring gamePath = kept::pathIn(folder_, ReplayName);
  std::vector<kept::NewFile> files;
  DWORD error = 0;
  if (!game.empty()) {
    error = kept::readable(gamePath);
    files.push_back({gamePath, game});
  }
  files.push_back({kept::pathIn(folder_, FileName), kept::scoreText(score)});
  if (error == 0) error = kept::replaceFiles(files);
  if (error == 0 && game.empty()) kept::removeFile(gamePath);
  return error == 0 ? std::string() : kept::why(error);
}

// Under the lock where it can be had, so that no game puts back a score read
// before the reset.
std::string FileShelf::remove() {
  const kept::Lock lock(kept::pathIn(folder_, LockName));
  DWORD error = kept::removeFile(kept::pathIn(folder_, FileName));
  if (error == 0) error = kept::removeFile(kept::pathIn(folder_, ReplayName));
  return error == 0 ? std::string() : kept::why(error);
}

}  // namespace best

namespace {

using best::FileShelf;

kept::BestKeeper keeper;

// Why a replay's file was not read, for people.
std::string replayUnread(DWORD error) {
  return error == ERROR_FILE_TOO_LARGE ? std::string("is far too large to be a Yuletrain replay")
                                       : "cannot be read (" + kept::why(error) + ")";
}

}  // namespace

// ---------------------------------------------------------------- best score

// The folder is looked up at every call: it follows the environment.
int32_t loadBestScore() {
  kept::finishSaves(kept::SaveBound);
  FileShelf shelf(kept::gameFolder());
  return keeper.load(shelf);
}

// The file is read here, so that the game shows a best another game kept
// meanwhile; the write, under the lock, is left to the thread that saves.
// Until it is done the run holds the score itself.
int32_t keepBestScore(int32_t score, const std::string& replay) {
  const std::wstring folder = kept::gameFolder();
  keeper.offer(score, replay);
  FileShelf shelf(folder);
  const int32_t known = keeper.load(shelf);
  kept::saveLater([folder] {
    FileShelf atSave(folder);
    keeper.save(atSave);
  });
  return known;
}

void saveWhatWaits() {
  const std::wstring folder = kept::gameFolder();
  if (folder.empty() || !keeper.waiting()) return;
  kept::saveLater([folder] {
    FileShelf atSave(folder);
    keeper.save(atSave);
  });
}

int32_t resetBestScore() {
  kept::finishSaves(kept::SaveBound);
  FileShelf shelf(kept::gameFolder());
  return keeper.reset(shelf) ? 1 : 0;
}

std::string bestScoreLocation() {
  const std::wstring folder = kept::gameFolder();
  return folder.empty() ? std::string() : FileShelf(folder).path();
}

// ---------------------------------------------------------------- the best game's replay

int32_t loadBestReplay(std::string& replay, std::string& problem) {
  kept::finishSaves(kept::SaveBound);
  const std::wstring folder = kept::gameFolder();
  if (folder.empty()) {
    replay = keeper.unsavedGame();
    return replay.empty() ? 0 : 1;
  }
  const std::wstring path = kept::pathIn(folder, ReplayName);
  const DWORD error = kept::readFile(path, ReplayFileLimit, replay);
  if (error == 0) return 1;
  if (error == ERROR_FILE_NOT_FOUND) return 0;
  problem = kept::narrow(path) + " " + replayUnread(error);
  return -1;
}

std::string bestReplayLocation() {
  const std::wstring folder = kept::gameFolder();
  return folder.empty() ? std::string() : kept::narrow(kept::pathIn(folder, ReplayName));
}

int32_t readReplayFile(const std::string& path, std::string& bytes, std::string& problem) {
  const DWORD error = kept::readFile(kept::wide(path), ReplayFileLimit, bytes);
  if (error == 0) return 1;
  problem = replayUnread(error);
  return 0;
}

std::string replayToWatch() { return {}; }

// ---------------------------------------------------------------- settings

std::string settingsPlace() {
  const std::wstring folder = kept::gameFolder();
  return folder.empty() ? std::string() : kept::narrow(kept::pathIn(folder, SettingsName));
}

int32_t readSettings(std::string& text, std::string& problem) {
  // A save handed on earlier in this run is read back, not the file before it.
  kept::finishSaves(kept::SaveBound);
  const std::wstring folder = kept::gameFolder();
  if (folder.empty()) {
    text.clear();
    problem = std::string("no place to keep settings: ") + NoFolder;
    return SettingsMissing;
  }
  const std::wstring path = kept::pathIn(folder, SettingsName);
  return kept::settingsFrom(kept::reading(path, kept::MaxSettingsBytes), kept::narrow(path), text,
                            problem);
}

// What can be known at once is answered at once; the writing is left to
// the thread that saves, which tells a failure itself.
int32_t writeSettings(const std::string& text, std::string& problem) {
  problem.clear();
  const std::wstring folder = kept::gameFolder();
  if (folder.empty()) {
    problem = std::string("no place to keep settings: ") + NoFolder;
    return 0;
  }
  const std::wstring path = kept::pathIn(folder, SettingsName);
  if (const DWORD error = kept::makeFolders(folder); error != 0) {
    problem = "cannot make the folder for " + kept::narrow(path) + ": " + kept::why(error);
    return 0;
  }
  kept::saveLater([path, text] {
    if (const DWORD error = kept::replaceFile(path, text); error != 0)
      std::fprintf(stderr, "yuletrain: cannot save %s: %s\n", kept::narrow(path).c_str(),
                   kept::why(error).c_str());
  });
  return 1;
}

bool finishSaves() {
  if (kept::finishSaves(kept::SaveBound)) return true;
  std::fprintf(stderr,
               "yuletrain: a save did not finish in %lld s (the disk does not answer); "
               "ending without it\n",
               static_cast<long long>(kept::SaveBound.count() / 1000));
  return false;
}

}  // namespace platform
