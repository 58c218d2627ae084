// Runs the real game, with the real SDL host, on its title screen for ten
// seconds, and reports how evenly it paces its frames and how much processor
// time it takes. The game runs exactly as shipped; the benchmark only watches
// presentFrame's waits and asks the game to quit when the time is up.
//   ninja run_main_loop_bench   (under its own Xvfb, with SDL_AUDIODRIVER=dummy)
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "game/records.h"
#include "game/shell.h"
#include "platform/host_hooks.h"

namespace {

constexpr double RunSeconds = 10.0;

std::vector<uint64_t> frameEnds;
double startCpu = 0;
uint64_t frequency = 1;

double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void onFrame(uint64_t counter) {
  if (frameEnds.empty()) startCpu = processCpuSeconds();
  frameEnds.push_back(counter);
  if (double(counter - frameEnds.front()) / double(frequency) >= RunSeconds)
    game::g.quitRequested = 1;
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const size_t i = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
  return values[i];
}

}  // namespace

int main() {
  frameEnds.reserve(2000);
  frequency = platform::counterFrequency();
  platform::setPresentObserver(onFrame);
  game::run();
  const double cpu = processCpuSeconds() - startCpu;
  if (frameEnds.size() < 3) {
    std::fprintf(stderr, "the game showed no frames (no display?)\n");
    return 1;
  }
  std::vector<double> intervals;
  for (size_t i = 1; i < frameEnds.size(); ++i)
    intervals.push_back(double(frameEnds[i] - frameEnds[i - 1]) * 1000.0 / double(frequency));
  const double wall = double(frameEnds.back() - frameEnds.front()) / double(frequency);
  std::printf("main loop on the title screen, %.1f s, %zu frames (%.2f per second)\n", wall,
              intervals.size(), double(intervals.size()) / wall);
  std::printf("frame interval ms: min %.3f  median %.3f  p90 %.3f  p99 %.3f  max %.3f\n",
              percentile(intervals, 0.0), percentile(intervals, 0.5), percentile(intervals, 0.9),
              percentile(intervals, 0.99), percentile(intervals, 1.0));
  std::printf("process CPU: %.2f s in %.2f s = %.1f %% of one core\n", cpu, wall,
              100.0 * cpu / wall);
  const double median = percentile(intervals, 0.5), p99 = percentile(intervals, 0.99);
  const bool met = 100.0 * cpu / wall <= 5.0 && median >= 16.4 && median <= 16.8 && p99 <= 17.5;
  std::printf("goals (<= 5 %% CPU, median 16.4-16.8 ms, p99 <= 17.5 ms): %s\n",
              met ? "met" : "NOT met");
  return 0;
}
