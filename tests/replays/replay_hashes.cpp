// Plays replays headless and tells, at every check (61 frames), the hash of
// the game's records and of the screen, and at the end the frame count and
// the final score: what must come out alike on every host. Compares with the
// <name>.hashes kept beside each <name>.ytrp, or writes it with --write.
//   replay_hashes [--write] <name>.ytrp...
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "game/recording.h"
#include "game/replay.h"
#include "game/shell.h"
#include "platform/core/screen.h"
#include "platform/platform.h"

namespace {

using game::replay::Replay;

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

uint32_t screenHash() {
  const auto* pixels = reinterpret_cast<const char*>(platform::framePixels());
  // The pixels as 0x00RRGGBB, little-endian on every host this game runs on.
  return game::replay::fnv1a(
      {pixels, size_t(platform::ScreenWidth) * platform::ScreenHeight * sizeof(uint32_t)});
}

std::string hex(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// The lines of one replay, or why it could not be played.
std::string hashLines(const std::string& path) {
  Replay replay;
  std::string problem;
  if (!game::replay::decode(readFile(path), replay, problem)) return path + " " + problem + "\n";
  game::Playback playback(std::move(replay));
  playback.begin();
  std::string lines;
  game::Course course = game::Course::Going;
  while (course == game::Course::Going) {
    course = playback.after(game::runFrame(playback.next()));
    if (playback.played() % game::replay::CheckEvery == 0)
      lines += "second " + std::to_string(playback.played() / game::replay::CheckEvery) +
               " records " + hex(game::replay::recordsHash(game::g.records)) + " screen " +
               hex(screenHash()) + "\n";
  }
  lines += "end frames " + std::to_string(playback.played()) + " score " +
           std::to_string(game::g.records.score) + " screen " + hex(screenHash()) +
           (course == game::Course::Finished ? " finished\n" : " astray\n");
  return lines;
}

std::string hashesPath(const std::string& replayPath) {
  return replayPath.substr(0, replayPath.rfind('.')) + ".hashes";
}

// The first line that differs, for the failure's message.
std::string firstDifference(const std::string& want, const std::string& got) {
  std::istringstream a(want), b(got);
  std::string lineA, lineB;
  for (int line = 1;; ++line) {
    const bool moreA = bool(std::getline(a, lineA)), moreB = bool(std::getline(b, lineB));
    if (!moreA && !moreB) return {};
    if (lineA != lineB || moreA != moreB)
      return "line " + std::to_string(line) + ": kept '" + (moreA ? lineA : "") + "', played '" +
             (moreB ? lineB : "") + "'";
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> paths(argv + 1, argv + argc);
  const bool write = !paths.empty() && paths.front() == "--write";
  if (write) paths.erase(paths.begin());
  if (paths.empty()) {
    std::fprintf(stderr, "usage: replay_hashes [--write] <name>.ytrp...\n");
    return 2;
  }
  game::startHidden();
  int failed = 0;
  for (const std::string& path : paths) {
    const std::string lines = hashLines(path);
    if (write) {
      std::ofstream(hashesPath(path), std::ios::binary) << lines;
      continue;
    }
    const std::string difference = firstDifference(readFile(hashesPath(path)), lines);
    std::printf("%s: %s\n", path.c_str(), difference.empty() ? "alike" : difference.c_str());
    failed += difference.empty() ? 0 : 1;
  }
  platform::stopPlatform();
  return failed == 0 ? 0 : 1;
}
