// The costliest frames of the game, compiled for the browser and timed in a
// page: the same setups as the native benchmarks, so that the two compare.
// Prints one line per frame, "frame <name> <microseconds per frame>".
#include <chrono>
#include <cstdio>

#include "bench/heavy_frames.h"
#include "platform/core/screen.h"

namespace {

using Clock = std::chrono::steady_clock;

// A browser's clock is coarse (0.1 ms), so whole batches are timed, for at
// least `seconds` after a warm-up that lets the engine compile the hot code.
template <class Frame>
double microsecondsPerFrame(Frame frame, double seconds = 1.5) {
  for (int i = 0; i < 50; ++i) frame();
  long count = 0;
  const Clock::time_point start = Clock::now();
  Clock::duration elapsed{};
  do {
    for (int i = 0; i < 20; ++i) frame();
    count += 20;
    elapsed = Clock::now() - start;
  } while (elapsed < std::chrono::duration<double>(seconds));
  return std::chrono::duration<double, std::micro>(elapsed).count() / double(count);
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
