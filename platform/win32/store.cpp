// What the player keeps on Windows: settings.ini, best-score and the best
// game's replay, best-game.ytrp, in %APPDATA%\Yuletrain (the file work is in
// kept_file.h; what a score and the settings mean is the shared keeper's and
// the game's).
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/core/kept_score.h"
#include "platform/core/kept_settings.h"
#include "platform/platform.h"
#include "platform/win32/kept_file.h"
#include "platform/win32/win32_host.h"

namespace platform {

namespace {

constexpr wchar_t SettingsName[] = L"settings.ini";
constexpr wchar_t ReplayName[] = L"best-game.ytrp";
constexpr const char* NoFolder = "there is no application data folder";

}  // namespace

namespace best {

std::string FileShelf::whyNowhere() const { return NoFolder; }

std::string FileShelf::path() const { return kept::narrow(kept::pathIn(folder_, FileName)); }

kept::Reading FileShelf::read() {
  return kept::reading(kept::pathIn(folder_, FileName), kept::MaxScoreText);
}

std::string FileShelf::hold() {
  if (const DWORD error = kept::makeFolders(folder_); error != 0) return kept::why(error);
  lock_.emplace(kept::pathIn(folder_, LockName));
  if (lock_->held()) return {};
  const DWORD error = lock_->error();
  lock_.reset();
  return kept::why(error);
}

std::string FileShelf::replace(int32_t score) {
  const DWORD error = kept::replaceFile(kept::pathIn(folder_, FileName), kept::scoreText(score));
  return error == 0 ? std::string() : kept::why(error);
}

// Under the lock where it can be had, so that no game puts back a score read
// before the reset.
std::string FileShelf::remove() {
  const kept::Lock lock(kept::pathIn(folder_, LockName));
  const DWORD error = kept::removeFile(kept::pathIn(folder_, FileName));
  return error == 0 ? std::string() : kept::why(error);
}

}  // namespace best

namespace {

using best::FileShelf;

kept::BestKeeper keeper;
// Where nothing can be kept, the run keeps its best game itself.
std::string runReplay;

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
int32_t keepBestScore(int32_t score) {
  const std::wstring folder = kept::gameFolder();
  keeper.raiseRunBest(score);
  FileShelf shelf(folder);
  const int32_t known = keeper.load(shelf);
  kept::saveLater([folder, score] {
    FileShelf atSave(folder);
    keeper.keep(atSave, score);
  });
  return known;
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

// After the score's own save, under its lock: only the game whose score is
// the best kept then leaves its replay, whole or not at all, and never over
// a file that cannot be read.
int32_t keepBestReplay(int32_t score, const std::string& replay) {
  const std::wstring folder = kept::gameFolder();
  if (folder.empty()) {
    runReplay = replay;
    return 1;
  }
  kept::saveLater([folder, score, replay] {
    const std::wstring path = kept::pathIn(folder, ReplayName);
    FileShelf shelf(folder);
    const std::string why = kept::BestKeeper::keepBeside(shelf, score, [&] {
      DWORD error = kept::readable(path);
      if (error == 0) error = kept::replaceFile(path, replay);
      return error == 0 ? std::string() : kept::why(error);
    });
    if (!why.empty())
      std::fprintf(stderr, "yuletrain: cannot keep the best game's replay in %s: %s\n",
                   kept::narrow(path).c_str(), why.c_str());
  });
  return 1;
}

int32_t loadBestReplay(std::string& replay, std::string& problem) {
  kept::finishSaves(kept::SaveBound);
  const std::wstring folder = kept::gameFolder();
  if (folder.empty()) {
    replay = runReplay;
    return replay.empty() ? 0 : 1;
  }
  const std::wstring path = kept::pathIn(folder, ReplayName);
  const DWORD error = kept::readFile(path, ReplayFileLimit, replay);
  if (error == 0) return 1;
  if (error == ERROR_FILE_NOT_FOUND) return 0;
  problem = kept::narrow(path) + " " + replayUnread(error);
  return -1;
}

int32_t forgetBestReplay() {
  kept::finishSaves(kept::SaveBound);
  runReplay.clear();
  const std::wstring folder = kept::gameFolder();
  if (folder.empty()) return 1;
  const std::wstring path = kept::pathIn(folder, ReplayName);
  const DWORD error = kept::removeFile(path);
  if (error == 0) return 1;
  std::fprintf(stderr, "yuletrain: cannot remove %s: %s\n", kept::narrow(path).c_str(),
               kept::why(error).c_str());
  return 0;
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

void finishSaves() { kept::finishSaves(kept::SaveBound); }

}  // namespace platform
