// Files the game keeps for the player (settings, best score): folders made
// private to the user, files replaced whole, never left half written, and
// nothing that can hang the game. Every file is opened without blocking and
// without following a symbolic link, and only a regular file is taken: a
// FIFO or a device in a file's place would otherwise hold the game.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/kept_score.h"

namespace platform::kept {

// Errors of our own beside the errno values (which are all positive).
inline constexpr int NotRegular = -1;    // something other than a regular file
inline constexpr int NotOwned = -2;      // a folder another user owns
inline constexpr int OpenToAll = -3;     // a folder anyone may write to
inline constexpr int LockTimedOut = -4;  // the lock stayed held past LockPatience

// What went wrong, for people: strerror, or the words for our own errors.
std::string why(int error);

// The game's folder under an XDG base folder, one rule for data and config:
// `base`/yuletrain when `base` is an absolute path (the root too), else
// `home`/`underHome`/yuletrain when `home` is; empty when neither is. Unset,
// empty and relative values are ignored, as the XDG rules say.
std::string gameFolder(const char* base, const char* home, const char* underHome);

// Makes `folder` and every missing parent, mode 0700, then checks that the
// user owns it and that no one else may write to it. 0, or the error.
int makeFolders(const std::string& folder);
// The same check for a folder that is there; ENOENT when it is not.
int checkFolder(const std::string& folder);

// Who named a file to read: the game's own files are regular files reached
// without a link; a file the player names may be reached through one, and
// may be a pipe, read to its end.
enum class NamedBy { Game, Player };

// Reads the file at `path` whole, up to `limit` bytes (EFBIG past it). 0, or
// the error (ENOENT when there is none).
int readFile(const std::string& path, size_t limit, std::string& text,
             NamedBy namedBy = NamedBy::Game);
// The game's own file at `path` in `folder`, whole, up to `limit` bytes,
// once the folder has passed checkFolder. A folder or file that is not
// there, or a file where the folder should be, is Missing.
Reading reading(const std::string& folder, const std::string& path, size_t limit);
// 0 when nothing is at `path` or a regular file is; NotRegular or another
// error for anything that must not be replaced.
int replaceable(const std::string& path);

// An exclusive flock on the file at `path` (made when missing, mode 0600),
// waited for at most LockPatience; held until destroyed.
class Lock {
 public:
  explicit Lock(const std::string& path);
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  bool held() const { return file_ >= 0; }
  int error() const { return error_; }

 private:
  int file_ = -1;
  int error_ = 0;
};

// Puts `text` in place of the file at `path` through a temporary file beside
// it, written and synced before the rename, so a crash leaves the old file or
// the new one. 0, or the error that stopped it (the temporary file is gone).
// Slow on a slow disk: the game calls it through saveLater.
int replaceFile(const std::string& path, const std::string& text, mode_t mode);
// A file's new text, for replaceFiles.
struct NewFile {
  std::string path;
  std::string text;
};
// Puts each text in place of its file as one: every text is written to a
// temporary file beside its own and synced before the first rename, then
// the files are renamed in order. A failure before the renames leaves every
// old file. 0, or the error (no temporary file is left).
int replaceFiles(const std::vector<NewFile>& files, mode_t mode);
// Removes the temporary files of the files named in `folder`, left by a
// save that was killed midway. Only under the lock every writer of those
// files takes: then no save of theirs is running.
void removeLeftovers(const std::string& folder, const std::vector<std::string>& names);

// Runs `job` on the thread that saves, after every job handed on before it,
// so that the frame loop never waits for a disk.
void saveLater(std::function<void()> job);
// Waits for every save handed on to end, at most `bound`: true when all
// ended. Otherwise the saves not yet begun are dropped, and so is the
// temporary file of the one running, whose rename then fails.
bool finishSaves(std::chrono::milliseconds bound);
// Safe in a signal handler: true while a save is running, and the removal of
// its temporary files.
bool saveRunning();
void dropUnfinishedSave();

// How a file is synced: fsync, unless a test puts in a slower disk.
using SyncFile = int (*)(int file);
void setSyncFile(SyncFile sync);

}  // namespace platform::kept
