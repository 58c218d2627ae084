// The best game's replay, kept in a file beside the best score (the same
// folder, lock, thread that saves and rules for kept files), and the replay
// files a player names (links: platform/zlib).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/kept_score.h"
#include "platform/platform.h"
#include "platform/sdl/best_store.h"
#include "platform/sdl/kept_file.h"

namespace platform {

namespace {

constexpr const char* ReplayName = "best-game.ytrp";

std::string replayPath() {
  const std::string folder = best::folderFromEnvironment();
  return folder.empty() ? std::string() : folder + "/" + ReplayName;
}

// Where nothing can be kept, the run keeps its best game itself.
std::string runReplay;

}  // namespace

int32_t keepBestReplay(int32_t score, const std::string& replay) {
  const std::string folder = best::folderFromEnvironment();
  if (folder.empty()) {
    runReplay = replay;
    return 1;
  }
  // After the score's own save, under its lock: only the game whose score
  // is the best kept then leaves its replay, whole or not at all.
  kept::saveLater([folder, score, replay] {
    best::FileShelf shelf(folder);
    const std::string why = kept::BestKeeper::keepBeside(shelf, score, [&] {
      const int error = kept::replaceFile(folder + "/" + ReplayName, replay, 0600);
      return error == 0 ? std::string() : kept::why(error);
    });
    if (!why.empty())
      std::fprintf(stderr, "yuletrain: cannot keep the best game's replay in %s: %s\n",
                   folder.c_str(), why.c_str());
  });
  return 1;
}

int32_t loadBestReplay(std::string& replay, std::string& problem) {
  const std::string path = replayPath();
  if (path.empty()) {
    replay = runReplay;
    return replay.empty() ? 0 : 1;
  }
  kept::finishSaves(kept::SaveBound);
  const int error = kept::readFile(path, ReplayFileLimit, replay);
  if (error == 0) return 1;
  if (error == ENOENT || error == ENOTDIR) return 0;
  problem = path + ": " + kept::why(error);
  return -1;
}

int32_t forgetBestReplay() {
  kept::finishSaves(kept::SaveBound);
  runReplay.clear();
  const std::string path = replayPath();
  if (path.empty() || unlink(path.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR) return 1;
  std::fprintf(stderr, "yuletrain: cannot remove %s: %s\n", path.c_str(), std::strerror(errno));
  return 0;
}

std::string bestReplayLocation() { return replayPath(); }

int32_t readReplayFile(const std::string& path, std::string& bytes, std::string& problem) {
  const int error = kept::readFile(path, ReplayFileLimit, bytes, kept::NamedBy::Player);
  if (error == 0) return 1;
  problem = error == EFBIG ? std::string("is far too large to be a Yuletrain replay")
                           : std::string("cannot be read (") + std::strerror(error) + ")";
  return 0;
}

std::string replayToWatch() { return {}; }

}  // namespace platform
