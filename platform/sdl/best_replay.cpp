// The replay files a player names (links: platform/zlib; the best game's
// replay is kept with the best score, best_score.cpp).
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/kept_file.h"

namespace platform {

int32_t readReplayFile(const std::string& path, std::string& bytes, std::string& problem) {
  const int error = kept::readFile(path, ReplayFileLimit, bytes, kept::NamedBy::Player);
  if (error == 0) return 1;
  problem = error == EFBIG ? std::string("is far too large to be a Yuletrain replay")
                           : std::string("cannot be read (") + std::strerror(error) + ")";
  return 0;
}

std::string replayToWatch() { return {}; }

}  // namespace platform
