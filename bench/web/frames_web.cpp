// The costliest frames of the game, compiled for the browser and timed in a
// page, or compiled for Windows and timed under Wine: the same setups as the
// native benchmarks, so that they compare.
// Prints one line per frame, "frame <name> <microseconds per frame>".
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

#include "bench/heavy_frames.h"
#include "platform/core/screen.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs `frame` for `seconds`; returns how many times it ran.
template <class Frame>
long runFor(Frame frame, double seconds) {
  long count = 0;
  const Clock::time_point start = Clock::now();
  do {
    for (int i = 0; i < 20; ++i) frame();
    count += 20;
  } while (Clock::now() - start < std::chrono::duration<double>(seconds));
  return count;
}

// A browser's clock is coarse (0.1 ms), so whole batches are timed, each for
// at least `seconds`, after a warm-up long enough for the engine to have
// compiled the hot code with its optimizing tier, which it does in the
// background. The median of five, as the native run reports it.
template <class Frame>
double microsecondsPerFrame(Frame frame, double seconds = 0.5) {
  runFor(frame, 1.0);
  std::array<double, 5> runs{};
  for (double& run : runs) {
    const Clock::time_point start = Clock::now();
    const long count = runFor(frame, seconds);
    run = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / double(count);
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

volatile uint32_t sink;

}  // namespace

int main() {
  bench::startGame();
  const double title = microsecondsPerFrame([] {
    bench::heaviestTitleFrame();
    sink = platform::framePixels()[0];
  });
  const game::GameRecords busy = bench::busyGameRecords();
  const double gameplay = microsecondsPerFrame([&busy] {
    bench::heaviestGameplayFrame(busy);
    sink = platform::framePixels()[0];
  });
  bench::endGame();
  std::printf("frame title %.1f\n", title);
  std::printf("frame gameplay %.1f\n", gameplay);
  return 0;
}
