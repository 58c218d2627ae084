/*
 * Keeps the game's files in a folder under the roaming application data. Text is read whole up to
 * a size limit, and files are replaced by writing a flushed temporary copy beside each one and
 * then moving it over the original. Windows error codes become UTF-8 messages. A lock file opened
 * for sole use keeps two processes apart. Saves are handed to one background thread that runs them
 * in order, and finishSaves waits a bounded time for that queue to drain.
 */
#include "platform/win32/kept_file.h"

#include <shlobj.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace platform::kept {

namespace {

constexpr wchar_t FolderName[] = L"Yuletrain";
// The pause between lock attempts: with a patience of 100 ms, waited runs 0, 10, …, 100, which
// makes 11 tries at most.
constexpr DWORD LockRetryMs = 10;
// A temporary file's name: the file's, then this and the process number.
constexpr wchar_t AsideMark[] = L".new";

// Saves run in order on a thread of their own.
class Saver {
 public:
  // run returns only once closing_ is set and the queue is empty, so jobs still queued here are
  // run before the join.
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
    // The thread starts with the first job, under the lock, so two callers cannot both start it.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    jobs_.push_back(std::move(job));
    changed_.notify_all();
  }

  bool finish(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(mutex_);
    // run notifies after every job, so this wakes once the queue is empty and no job is running.
    if (changed_.wait_for(lock, bound, [this] { return jobs_.empty() && !busy_; })) return true;
    // On timeout, queued jobs are dropped; a job already running carries on.
    jobs_.clear();
    return false;
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
      // The wait only returns with an empty queue when closing_ is set.
      if (jobs_.empty()) return;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      // busy_ is set before unlocking, so finish cannot see an empty queue while a job is still
      // running. The job runs unlocked, so later can queue more in the meantime.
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

// Made at the first save, so it ends (and its thread with it) before the
// stores its jobs use, which were made before the game began.
Saver& saver() {
  static Saver s;
  return s;
}

}  // namespace

std::string narrow(const std::wstring& text) {
  if (text.empty()) return {};
  // The counted length leaves out any terminator; a failed conversion gives 0 and so an empty
  // string.
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string result(size_t(std::max(length, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), result.data(), length, nullptr,
                      nullptr);
  return result;
}

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0);
  std::wstring result(size_t(std::max(length, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), int(text.size()), result.data(), length);
  return result;
}

std::string why(DWORD error) {
  wchar_t* words = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  // Without system text the message is "error " and the number.
  std::wstring text = length > 0 ? std::wstring(words, length) : L"error " + std::to_wstring(error);
  if (words != nullptr) LocalFree(words);
  // Trailing periods and line ends are cut, so "Access is denied.\r\n" becomes "Access is denied".
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.'))
    text.pop_back();
  return narrow(text);
}

std::wstring gameFolder() {
  std::wstring data;
  // APPDATA wins; the known folder is asked only when it is unset or empty.
  if (const wchar_t* value = _wgetenv(L"APPDATA"); value != nullptr && value[0] != L'\0') {
    data = value;
  } else {
    wchar_t* known = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known))) data = known;
    CoTaskMemFree(known);
  }
  while (!data.empty() && (data.back() == L'\\' || data.back() == L'/')) data.pop_back();
  // Empty when neither source gives a folder. Trailing slashes were cut first, so "…\Roaming\"
  // becomes "…\Roaming\Yuletrain".
  return data.empty() ? data : data + L"\\" + FolderName;
}

std::wstring pathIn(const std::wstring& folder, const wchar_t* name) {
  return folder + L"\\" + name;
}

DWORD makeFolders(const std::wstring& folder) {
  // The search starts at index 3, past a drive root such as "C:\", and each prefix is created in
  // turn. For "C:\a\b" the prefixes are "C:\a" and then the whole path, once find returns npos.
  for (size_t slash = folder.find(L'\\', 3);; slash = folder.find(L'\\', slash + 1)) {
    const std::wstring part = folder.substr(0, slash);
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

DWORD readFile(const std::wstring& path, size_t limit, std::string& text) {
  text.clear();
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A missing folder counts as a missing file.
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
    // Checked after each 4096-byte chunk, so reading stops soon after the limit is passed.
    if (text.size() > limit) {
      error = ERROR_FILE_TOO_LARGE;
      break;
    }
  }
  CloseHandle(file);
  // A failed or oversized read never leaves part of the text.
  if (error != 0) text.clear();
  return error;
}

Reading reading(const std::wstring& path, size_t limit) {
  Reading read;
  const DWORD error = readFile(path, limit, read.text);
  if (error == 0)
    read.is = Reading::Is::Text;
  else if (error == ERROR_FILE_NOT_FOUND)
    read.is = Reading::Is::Missing;
  else if (error == ERROR_FILE_TOO_LARGE)
    read.is = Reading::Is::TooLong;
  else
    read = {Reading::Is::Failed, {}, why(error)};
  return read;
}

DWORD readable(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return 0;
  }
  const DWORD error = GetLastError();
  // A missing file counts as readable; only other failures, such as access denied, are reported.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : error;
}

namespace {

// Writes `text` beside `path`, flushed: 0 with the file's name in
// `temporary`, or the error (and no file).
DWORD writeAside(const std::wstring& path, const std::string& text, std::wstring& temporary) {
  // The process number keeps two processes apart, and the ".new" mark lets removeLeftovers find
  // these files.
  temporary = path + AsideMark + std::to_wstring(GetCurrentProcessId());
  const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD wrote = 0;
  // A short write counts as failure even with no error set, hence ERROR_WRITE_FAULT below.
  const bool written = WriteFile(file, text.data(), DWORD(text.size()), &wrote, nullptr) &&
                       wrote == text.size() && FlushFileBuffers(file);
  const DWORD error = written ? 0 : GetLastError();
  CloseHandle(file);
  if (written) return 0;
  DeleteFileW(temporary.c_str());
  return error != 0 ? error : ERROR_WRITE_FAULT;
}

}  // namespace

DWORD replaceFile(const std::wstring& path, const std::string& text) {
  return replaceFiles({{path, text}});
}

// Every file is first written aside; only if all of them succeed are they moved over their
// originals, in order. A failed move stops the rest, files already moved stay replaced, and each
// temporary copy still left is deleted.
DWORD replaceFiles(const std::vector<NewFile>& files) {
  std::vector<std::wstring> aside(files.size());
  DWORD error = 0;
  for (size_t i = 0; i < files.size() && error == 0; ++i) {
    error = writeAside(files[i].path, files[i].text, aside[i]);
    if (error != 0) aside[i].clear();
  }
  for (size_t i = 0; i < files.size() && error == 0; ++i) {
    if (MoveFileExW(aside[i].c_str(), files[i].path.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      aside[i].clear();
    else
      error = GetLastError();
  }
  for (const std::wstring& left : aside)
    if (!left.empty()) DeleteFileW(left.c_str());
  return error;
}

void removeLeftovers(const std::wstring& folder, const std::vector<std::wstring>& names) {
  for (const std::wstring& name : names) {
    WIN32_FIND_DATAW found{};
    // Matches "<name>.new*", the temporary copies a save left behind.
    const HANDLE search =
        FindFirstFileW(pathIn(folder, (name + AsideMark + L"*").c_str()).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) continue;
    do {
      DeleteFileW(pathIn(folder, found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
}

DWORD removeFile(const std::wstring& path) {
  if (DeleteFileW(path.c_str())) return 0;
  const DWORD error = GetLastError();
  // A file already gone counts as removed.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : error;
}

// The lock file goes with its last handle: none is left behind. While it
// is being deleted, opening it is refused as access denied: that is the
// lock still held, for a moment.
Lock::Lock(const std::wstring& path) {
  // The file is opened for sole use. A sharing violation or access denied means another holder, so
  // it is tried again every LockRetryMs until the patience is spent; any other error gives up at
  // once, and error_ keeps the last one.
  const auto patience = DWORD(LockPatience.count());
  for (DWORD waited = 0;; waited += LockRetryMs) {
    file_ = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file_ != INVALID_HANDLE_VALUE) return;
    error_ = GetLastError();
    const bool held = error_ == ERROR_SHARING_VIOLATION || error_ == ERROR_ACCESS_DENIED;
    if (!held || waited >= patience) return;
    Sleep(LockRetryMs);
  }
}

Lock::~Lock() {
  // Closing the handle deletes the file, because of FILE_FLAG_DELETE_ON_CLOSE.
  if (held()) CloseHandle(file_);
}

void saveLater(std::function<void()> job) { saver().later(std::move(job)); }

// True only if every queued save finished within the bound.
bool finishSaves(std::chrono::milliseconds bound) { return saver().finish(bound); }

}  // namespace platform::kept
