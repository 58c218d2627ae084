// How fast a replay is checked: each file played through headless, frames
// drawn but never shown or waited for, as --check plays it; the median of
// five runs, against the time the game took to play (61 frames a second).
// Built natively and for Node.js, so that the two compare.
// Prints "check <file> <frames> <milliseconds> <times real time>".
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "game/recording.h"
#include "game/replay.h"
#include "game/shell.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

double playMilliseconds(const game::replay::Replay& replay) {
  game::Playback playback(replay);
  const Clock::time_point start = Clock::now();
  playback.begin();
  game::Course course = game::Course::Going;
  while (course == game::Course::Going) course = playback.after(game::runFrame(playback.next()));
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return course == game::Course::Finished ? ms : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
  game::startHidden();
  int code = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream file(argv[i], std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    game::replay::Replay replay;
    std::string problem;
    if (!game::replay::decode(bytes.str(), replay, problem)) {
      std::fprintf(stderr, "%s %s\n", argv[i], problem.c_str());
      code = 1;
      continue;
    }
    playMilliseconds(replay);  // a warm-up, for the engine's optimizing tier
    std::array<double, 5> runs{};
    for (double& run : runs) run = playMilliseconds(replay);
    std::sort(runs.begin(), runs.end());
    const double median = runs[runs.size() / 2];
    const double played = double(replay.frameCount) * 1000.0 / 61.0;
    std::printf("check %s %u %.1f %.1f\n", argv[i], replay.frameCount, median, played / median);
    if (runs.front() < 0) code = 1;
  }
  platform::stopPlatform();
  return code;
}
