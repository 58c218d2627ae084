// What the player keeps on Windows: settings.ini, best-score and the best
// game's replay, best-game.ytrp, in %APPDATA%\Yuletrain. A file is replaced
// whole: a temporary file beside it, written and flushed, then moved over the
// old one with write-through, so a crash leaves the old file or the new one.
// Games ending at once take turns at the best score by a lock file, waited
// for a bounded time only.
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/core/kept_score.h"
#include "platform/platform.h"
#include "platform/win32/win32_host.h"

namespace platform {

namespace {

constexpr wchar_t FolderName[] = L"Yuletrain";
constexpr wchar_t SettingsName[] = L"settings.ini";
constexpr wchar_t BestName[] = L"best-score";
constexpr wchar_t LockName[] = L"best-score.lock";
constexpr wchar_t ReplayName[] = L"best-game.ytrp";
// Larger than any settings text the game writes by far.
constexpr DWORD MaxSettingsBytes = 64 * 1024;
// Another game holding the lock longer than this has hung: the score is
// then kept for this run only, rather than the game waiting with it.
constexpr DWORD LockPatienceMs = 1000;
constexpr DWORD LockRetryMs = 10;
// The longest the end of a run waits for the saves handed on.
constexpr std::chrono::seconds SaveBound{10};

// Saves run in order on a thread of their own, so that the frame loop never
// waits for a disk (a flush with write-through can take a frame or more).
class Saver {
 public:
  ~Saver() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void later(std::function<void()> job) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    jobs_.push_back(std::move(job));
    changed_.notify_all();
  }

  // Waits for every save handed on, at most `bound`; those not begun by
  // then are dropped.
  void finish(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, bound, [this] { return jobs_.empty() && !busy_; })) jobs_.clear();
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      lock.unlock();
      job();
      lock.lock();
      busy_ = false;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false;
  bool closing_ = false;
  std::thread thread_;
};

std::string narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string result(size_t(std::max(length, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), result.data(), length, nullptr,
                      nullptr);
  return result;
}

// The system's words for an error code, on one line.
std::string systemWords(DWORD error) {
  wchar_t* words = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  std::wstring text = length > 0 ? std::wstring(words, length) : L"error " + std::to_wstring(error);
  if (words != nullptr) LocalFree(words);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.'))
    text.pop_back();
  return narrow(text);
}

// %APPDATA%\Yuletrain; %APPDATA% as the environment has it (tests point it
// elsewhere), else as the shell knows it. Empty when neither tells.
std::wstring folder() {
  std::wstring data;
  if (const wchar_t* value = _wgetenv(L"APPDATA"); value != nullptr && value[0] != L'\0') {
    data = value;
  } else {
    wchar_t* known = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known))) data = known;
    CoTaskMemFree(known);
  }
  while (!data.empty() && (data.back() == L'\\' || data.back() == L'/')) data.pop_back();
  return data.empty() ? data : data + L"\\" + FolderName;
}

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0);
  std::wstring result(size_t(std::max(length, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), int(text.size()), result.data(), length);
  return result;
}

std::wstring pathIn(const std::wstring& where, const wchar_t* name) { return where + L"\\" + name; }

// Makes the folder and every missing parent: 0, or the error that stopped it.
DWORD makeFolders(const std::wstring& where) {
  for (size_t slash = where.find(L'\\', 3);; slash = where.find(L'\\', slash + 1)) {
    const std::wstring part = where.substr(0, slash);
    if (!CreateDirectoryW(part.c_str(), nullptr)) {
      const DWORD error = GetLastError();
      if (error != ERROR_ALREADY_EXISTS) return error;
      // Something there already: a folder will do, a file will not.
      const DWORD attributes = GetFileAttributesW(part.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return ERROR_DIRECTORY;
    }
    if (slash == std::wstring::npos) return 0;
  }
}

// The file's whole text, up to `limit` bytes: ERROR_FILE_NOT_FOUND when there
// is none, ERROR_FILE_TOO_LARGE past the limit.
DWORD readWhole(const std::wstring& path, DWORD limit, std::string& text) {
  text.clear();
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_PATH_NOT_FOUND ? ERROR_FILE_NOT_FOUND : error;
  }
  DWORD error = 0;
  char buffer[4096];
  for (DWORD got = 0;;) {
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      error = GetLastError();
      break;
    }
    if (got == 0) break;
    text.append(buffer, got);
    if (text.size() > limit) {
      error = ERROR_FILE_TOO_LARGE;
      break;
    }
  }
  CloseHandle(file);
  if (error != 0) text.clear();
  return error;
}

// 0 when the file at `path` can be read or is not there; else the error.
DWORD readable(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return 0;
  }
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : error;
}

// Why a replay's file was not read, for people.
std::string replayUnread(DWORD error) {
  return error == ERROR_FILE_TOO_LARGE ? std::string("is far too large to be a Yuletrain replay")
                                       : "cannot be read (" + systemWords(error) + ")";
}

// Puts `text` in place of the file: 0, or the error that stopped it (the
// temporary file is gone then).
DWORD replaceFile(const std::wstring& path, const std::string& text) {
  const std::wstring temporary = path + L".new" + std::to_wstring(GetCurrentProcessId());
  const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD wrote = 0;
  bool written = WriteFile(file, text.data(), DWORD(text.size()), &wrote, nullptr) &&
                 wrote == text.size() && FlushFileBuffers(file);
  DWORD error = written ? 0 : GetLastError();
  CloseHandle(file);
  if (written && !MoveFileExW(temporary.c_str(), path.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    written = false;
    error = GetLastError();
  }
  if (!written) {
    DeleteFileW(temporary.c_str());
    return error != 0 ? error : ERROR_WRITE_FAULT;
  }
  return 0;
}

// True when no file is at `path` any more; otherwise says why.
bool removeFile(const std::wstring& path) {
  if (DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND ||
      GetLastError() == ERROR_PATH_NOT_FOUND)
    return true;
  std::fprintf(stderr, "yuletrain: cannot remove %s: %s\n", narrow(path).c_str(),
               systemWords(GetLastError()).c_str());
  return false;
}

// The folder's lock file, held exclusively until destroyed; not held when
// another game keeps it past LockPatienceMs.
class FolderLock {
 public:
  explicit FolderLock(const std::wstring& where) {
    const std::wstring path = pathIn(where, LockName);
    for (DWORD waited = 0;; waited += LockRetryMs) {
      file_ = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file_ != INVALID_HANDLE_VALUE) return;
      error_ = GetLastError();
      if (error_ != ERROR_SHARING_VIOLATION || waited >= LockPatienceMs) return;
      Sleep(LockRetryMs);
    }
  }
  ~FolderLock() {
    if (held()) CloseHandle(file_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool held() const { return file_ != INVALID_HANDLE_VALUE; }
  DWORD error() const { return error_; }

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  DWORD error_ = 0;
};

using kept::Found;
using kept::KeptScore;

struct BestStore {
  std::mutex mutex;     // the game's thread and the thread that saves
  int32_t runBest = 0;  // the best that could not be written
  bool toldUnreadable = false;
  bool toldUnkept = false;

  void tellUnreadable(const std::wstring& path, const std::string& why) {
    if (!toldUnreadable)
      std::fprintf(stderr, "yuletrain: the best score in %s %s\n", narrow(path).c_str(),
                   why.c_str());
    toldUnreadable = true;
  }

  // What the folder's file holds, read as a person would read it.
  KeptScore readKept(const std::wstring& where) {
    const std::wstring path = pathIn(where, BestName);
    std::string text;
    const DWORD error = readWhole(path, kept::MaxScoreText, text);
    if (error == ERROR_FILE_NOT_FOUND) return {Found::Missing, 0};
    if (error == ERROR_FILE_TOO_LARGE) {
      tellUnreadable(path, "is damaged; counting from 0");
      return {Found::Damaged, 0};
    }
    if (error != 0) {
      tellUnreadable(path, "cannot be read (" + systemWords(error) +
                               "); counting from 0, and leaving it as it is");
      return {Found::Unreadable, 0};
    }
    const KeptScore found = kept::scoreFromText(text);
    if (found.found == Found::Damaged) tellUnreadable(path, "is damaged; counting from 0");
    return found;
  }

  void tellUnkept(const std::wstring& where, const std::string& why) {
    if (toldUnkept) return;
    toldUnkept = true;
    if (where.empty())
      std::fprintf(stderr, "yuletrain: %s; the best score is kept for this run only\n",
                   why.c_str());
    else
      std::fprintf(stderr, "yuletrain: cannot keep the best score in %s: %s; kept for this run only\n",
                   narrow(where).c_str(), why.c_str());
  }

  int32_t raiseRunBest(int32_t score) {
    runBest = std::max(runBest, score);
    return runBest;
  }

  int32_t load(const std::wstring& where) {
    return where.empty() ? runBest : kept::bestKnown(readKept(where), runBest);
  }

  int32_t keep(const std::wstring& where, int32_t score) {
    // A best that could not be written before is offered again with this one.
    const int32_t offered = std::max(score, runBest);
    if (where.empty()) {
      tellUnkept(where, "there is no application data folder");
      return raiseRunBest(offered);
    }
    DWORD error = makeFolders(where);
    if (error == 0) {
      const FolderLock lock(where);
      error = lock.error();
      if (lock.held()) {
        const KeptScore found = readKept(where);
        const std::optional<int32_t> better = kept::scoreToWrite(found, offered);
        if (!better) {
          if (found.found == Found::Unreadable) raiseRunBest(offered);
          return kept::bestKnown(found, offered);
        }
        error = replaceFile(pathIn(where, BestName), kept::scoreText(*better));
        if (error == 0) return offered;
      }
    }
    // Not written: a file that can still be read counts, and the run keeps the rest.
    const KeptScore found = readKept(where);
    if (found.found == Found::Unreadable) return raiseRunBest(offered);  // told as unreadable
    if (!kept::scoreToWrite(found, offered)) return found.score;
    tellUnkept(where, systemWords(error));
    return raiseRunBest(offered);
  }

  bool reset(const std::wstring& where) {
    runBest = 0;
    toldUnreadable = false;
    if (where.empty()) return true;
    // Under the lock where it can be had, so that no game puts back a score
    // read before the reset.
    const FolderLock lock(where);
    return removeFile(pathIn(where, BestName));
  }
};

BestStore best;
// Where nothing can be kept, the run keeps its best game itself.
std::string runReplay;
// Made after the store its jobs use, so it ends (and its thread with it) first.
Saver saver;

}  // namespace

// ---------------------------------------------------------------- best score

// The folder is looked up at every call: it follows the environment.
int32_t loadBestScore() {
  saver.finish(SaveBound);
  std::lock_guard<std::mutex> hold(best.mutex);
  return best.load(folder());
}

// The file is read here, so that the game shows a best another game kept
// meanwhile; the write, under the lock, is left to the thread that saves.
// Until it is done the run holds the score itself.
int32_t keepBestScore(int32_t score) {
  const std::wstring where = folder();
  std::lock_guard<std::mutex> hold(best.mutex);
  best.raiseRunBest(score);
  const int32_t known = best.load(where);
  saver.later([where, score] {
    std::lock_guard<std::mutex> holdAtSave(best.mutex);
    best.keep(where, score);
  });
  return known;
}

int32_t resetBestScore() {
  saver.finish(SaveBound);
  std::lock_guard<std::mutex> hold(best.mutex);
  return best.reset(folder()) ? 1 : 0;
}

std::string bestScoreLocation() {
  const std::wstring where = folder();
  return where.empty() ? std::string() : narrow(pathIn(where, BestName));
}

// ---------------------------------------------------------------- the best game's replay

// After the score's own save, under its lock: only the game whose score is
// the best kept then leaves its replay, whole or not at all, and never over
// a file that cannot be read.
int32_t keepBestReplay(int32_t score, const std::string& replay) {
  const std::wstring where = folder();
  if (where.empty()) {
    runReplay = replay;
    return 1;
  }
  saver.later([where, score, replay] {
    const std::wstring path = pathIn(where, ReplayName);
    std::lock_guard<std::mutex> hold(best.mutex);
    const FolderLock lock(where);
    DWORD error = lock.error();
    if (lock.held()) {
      const KeptScore found = best.readKept(where);
      if (found.found != Found::Score || found.score != score) return;
      error = readable(path);
      if (error == 0) error = replaceFile(path, replay);
    }
    if (error != 0)
      std::fprintf(stderr, "yuletrain: cannot keep the best game's replay in %s: %s\n",
                   narrow(path).c_str(), systemWords(error).c_str());
  });
  return 1;
}

int32_t loadBestReplay(std::string& replay, std::string& problem) {
  saver.finish(SaveBound);
  const std::wstring where = folder();
  if (where.empty()) {
    replay = runReplay;
    return replay.empty() ? 0 : 1;
  }
  const std::wstring path = pathIn(where, ReplayName);
  const DWORD error = readWhole(path, DWORD(ReplayFileLimit), replay);
  if (error == 0) return 1;
  if (error == ERROR_FILE_NOT_FOUND) return 0;
  problem = narrow(path) + " " + replayUnread(error);
  return -1;
}

int32_t forgetBestReplay() {
  saver.finish(SaveBound);
  runReplay.clear();
  const std::wstring where = folder();
  if (where.empty()) return 1;
  return removeFile(pathIn(where, ReplayName)) ? 1 : 0;
}

std::string bestReplayLocation() {
  const std::wstring where = folder();
  return where.empty() ? std::string() : narrow(pathIn(where, ReplayName));
}

int32_t readReplayFile(const std::string& path, std::string& bytes, std::string& problem) {
  const DWORD error = readWhole(wide(path), DWORD(ReplayFileLimit), bytes);
  if (error == 0) return 1;
  problem = replayUnread(error);
  return 0;
}

std::string replayToWatch() { return {}; }

// ---------------------------------------------------------------- settings

std::string settingsPlace() {
  const std::wstring where = folder();
  return where.empty() ? std::string() : narrow(pathIn(where, SettingsName));
}

int32_t readSettings(std::string& text, std::string& problem) {
  // A save handed on earlier in this run is read back, not the file before it.
  saver.finish(SaveBound);
  problem.clear();
  const std::wstring where = folder();
  if (where.empty()) {
    text.clear();
    problem = "no place to keep settings: there is no application data folder";
    return SettingsMissing;
  }
  const std::wstring path = pathIn(where, SettingsName);
  const DWORD error = readWhole(path, MaxSettingsBytes, text);
  if (error == 0) return SettingsRead;
  if (error == ERROR_FILE_NOT_FOUND) {
    problem = "no settings yet in " + narrow(path);
    return SettingsMissing;
  }
  problem = error == ERROR_FILE_TOO_LARGE ? narrow(path) + " is too large to be settings"
                                          : "cannot read " + narrow(path) + ": " + systemWords(error);
  return SettingsUnreadable;
}

// What can be known at once is answered at once; the writing is left to
// the thread that saves, which tells a failure itself.
int32_t writeSettings(const std::string& text, std::string& problem) {
  problem.clear();
  const std::wstring where = folder();
  if (where.empty()) {
    problem = "no place to keep settings: there is no application data folder";
    return 0;
  }
  const std::wstring path = pathIn(where, SettingsName);
  if (const DWORD error = makeFolders(where); error != 0) {
    problem = "cannot make the folder for " + narrow(path) + ": " + systemWords(error);
    return 0;
  }
  saver.later([path, text] {
    if (const DWORD error = replaceFile(path, text); error != 0)
      std::fprintf(stderr, "yuletrain: cannot save %s: %s\n", narrow(path).c_str(),
                   systemWords(error).c_str());
  });
  return 1;
}

void finishSaves() { saver.finish(SaveBound); }

}  // namespace platform
