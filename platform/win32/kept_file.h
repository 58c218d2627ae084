// Files the game keeps for the player on Windows (settings, the best score
// and its game), in %APPDATA%\Yuletrain. A file is replaced whole: a
// temporary file beside it, written and flushed, then moved over the old one
// with write-through, so a crash leaves the old file or the new one. Games
// ending at once take turns by a lock file, waited for a bounded time only.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/kept_score.h"

namespace platform::kept {

// UTF-8 for a wide text, as messages and platform.h's strings want it,
// and back.
std::string narrow(const std::wstring& text);
std::wstring wide(const std::string& text);
// The system's words for an error code, on one line.
std::string why(DWORD error);

// %APPDATA%\Yuletrain; %APPDATA% as the environment has it (tests point it
// elsewhere), else as the shell knows it. Empty when neither tells.
std::wstring gameFolder();
std::wstring pathIn(const std::wstring& folder, const wchar_t* name);

// Makes the folder and every missing parent: 0, or the error that stopped it.
DWORD makeFolders(const std::wstring& folder);
// The file's whole text, up to `limit` bytes: ERROR_FILE_NOT_FOUND when
// there is none, ERROR_FILE_TOO_LARGE past the limit.
DWORD readFile(const std::wstring& path, size_t limit, std::string& text);
// The same, as the shared rules take it.
Reading reading(const std::wstring& path, size_t limit);
// 0 when the file at `path` can be read or is not there; else the error:
// what cannot be read is never replaced.
DWORD readable(const std::wstring& path);
// Puts `text` in place of the file: 0, or the error that stopped it (the
// temporary file is gone then).
DWORD replaceFile(const std::wstring& path, const std::string& text);
// A file's new text, for replaceFiles.
struct NewFile {
  std::wstring path;
  std::string text;
};
// Puts each text in place of its file as one: every text is written beside
// its file and flushed before the first move, then the files are moved in
// order. A failure before the moves leaves every old file. 0, or the error.
DWORD replaceFiles(const std::vector<NewFile>& files);
// Removes the temporary files of the files named in `folder`, left by a
// save that was killed midway. Only under the lock every writer of those
// files takes.
void removeLeftovers(const std::wstring& folder, const std::vector<std::wstring>& names);
// 0 when no file is at `path` any more; else the error.
DWORD removeFile(const std::wstring& path);

// The lock file at `path`, held exclusively until destroyed (and removed
// then); not held when another game keeps it past LockPatience.
class Lock {
 public:
  explicit Lock(const std::wstring& path);
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  bool held() const { return file_ != INVALID_HANDLE_VALUE; }
  DWORD error() const { return error_; }

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  DWORD error_ = 0;
};

// Runs `job` on the thread that saves, after every job handed on before it,
// so that the frame loop never waits for a disk (a flush with write-through
// can take a frame or more).
void saveLater(std::function<void()> job);
// Waits for every save handed on, at most `bound`: true when all ended.
// Otherwise those not begun by then are dropped.
bool finishSaves(std::chrono::milliseconds bound);

}  // namespace platform::kept

namespace platform::best {

inline constexpr wchar_t FileName[] = L"best-score";
inline constexpr wchar_t LockName[] = L"best-score.lock";
inline constexpr wchar_t ReplayName[] = L"best-game.ytrp";

// The best-score file and its lock in the game's folder: what the shared
// keeper needs of this host. Made for one call; the lock is held until its
// end. A best game's replay is kept beside it under the same lock.
class FileShelf : public kept::ScoreShelf {
 public:
  explicit FileShelf(std::wstring folder) : folder_(std::move(folder)) {}
  std::string folder() const override { return kept::narrow(folder_); }
  std::string whyNowhere() const override;
  std::string path() const override;
  kept::Reading read() override;
  std::string hold() override;
  void letGo() override { lock_.reset(); }
  std::string replace(int32_t score, const std::string& game) override;
  std::string remove() override;

 private:
  std::wstring folder_;
  std::optional<kept::Lock> lock_;
};

}  // namespace platform::best
