// How fast a replay is checked: each file played through headless, frames
// drawn but never shown or waited for, as --check plays it; the median of
// five runs, against the time the game took to play (61 frames a second).
// Built natively, for Node.js and for Windows (Wine), so that they compare.
// Prints "check <file> <frames> <milliseconds> <times real time> <processor
// milliseconds>": on a busy machine the processor's time tells what the wall
// clock cannot. Only natively, though: std::clock in WebAssembly and in
// Windows' C runtime counts wall time; time the whole process there.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "game/recording.h"
#include "game/replay.h"
#include "game/shell.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Timing {
  double wall = -1.0;  // milliseconds; negative when the replay did not hold
  double processor = 0.0;
};

Timing play(const game::replay::Replay& replay) {
  game::Playback playback(replay);
  const std::clock_t processorStart = std::clock();
  const Clock::time_point start = Clock::now();
  playback.begin();
  game::Course course = game::Course::Going;
  while (course == game::Course::Going) course = playback.after(game::runFrame(playback.next()));
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  const double processor = double(std::clock() - processorStart) * 1000.0 / CLOCKS_PER_SEC;
  return {course == game::Course::Finished ? ms : -1.0, processor};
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
    play(replay);  // a warm-up, for the engine's optimizing tier
    std::array<Timing, 5> runs{};
    for (Timing& run : runs) run = play(replay);
    std::sort(runs.begin(), runs.end(), [](Timing a, Timing b) { return a.wall < b.wall; });
    const Timing median = runs[runs.size() / 2];
    const double played = double(replay.frameCount) * 1000.0 / 61.0;
    std::printf("check %s %u %.1f %.1f %.1f\n", argv[i], replay.frameCount, median.wall,
                played / median.wall, median.processor);
    if (runs.front().wall < 0) code = 1;
  }
  platform::stopPlatform();
  return code;
}
