// Replays on Windows, for now: the best game's replay is kept for the run
// only (not yet beside the best score on disk), replay files are read whole,
// and links are left to the page (no zlib here yet).
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/platform.h"

namespace platform {

namespace {

std::string runReplay;  // the best game of this run

}  // namespace

int32_t keepBestReplay(int32_t, const std::string& replay) {
  runReplay = replay;
  return 1;
}

int32_t loadBestReplay(std::string& replay, std::string& problem) {
  replay = runReplay;
  if (!replay.empty()) return 1;
  problem = "no best game is kept yet";
  return 0;
}

int32_t forgetBestReplay() {
  runReplay.clear();
  return 1;
}

std::string bestReplayLocation() { return {}; }

int32_t readReplayFile(const std::string& path, std::string& bytes, std::string& problem) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    problem = "cannot be read";
    return 0;
  }
  std::string read;
  char buffer[65536];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    read.append(buffer, size_t(file.gcount()));
    if (read.size() > ReplayFileLimit) {
      problem = "is far too large to be a Yuletrain replay";
      return 0;
    }
  }
  bytes = std::move(read);
  return 1;
}

int32_t unpackLinkBytes(const std::string&, std::string&) { return 0; }

std::string replayToWatch() { return {}; }

}  // namespace platform
