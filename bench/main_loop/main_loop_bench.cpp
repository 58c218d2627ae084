// Runs the real game, with the real SDL host, on its title screen for ten
// seconds at window scales 1, 2 and 3, each in a process of its own, the
// three twice in turn, and reports how evenly it paces its frames and how
// much processor time it takes, the scales side by side (the quieter of each
// scale's two runs: on a shared machine the other's load only ever adds). The game runs exactly as
// shipped; the benchmark only watches presentFrame's waits and asks the game to quit when the time
// is up. Its settings go to a folder of its own, removed after.
//   ninja run_main_loop_bench   (under its own 3840 x 2160 Xvfb, dummy audio)
//   main_loop_bench --scale N   (one run at one scale)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game/shell.h"
#include "model/records.h"
#include "platform/sdl/host_hooks.h"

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

// How late this machine wakes a thread from a plain 14 ms sleep: the floor
// under any paced loop's late frames, whatever the loop does.
void reportSleepLateness() {
  using Clock = std::chrono::steady_clock;
  std::vector<double> late;
  for (int i = 0; i < 200; ++i) {
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::microseconds(14000));
    late.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count() - 14.0);
  }
  std::printf(
      "this machine, a bare 14 ms sleep wakes late by ms: median %.3f  p90 %.3f  "
      "p99 %.3f  max %.3f\n",
      percentile(late, 0.5), percentile(late, 0.9), percentile(late, 0.99), percentile(late, 1.0));
}

// One run at one scale; its last line is "result <scale> <cpu %> <median ms> <p99 ms>".
int runAtScale(int32_t scale) {
  frameEnds.reserve(2000);
  frequency = platform::counterFrequency();
  platform::setPresentObserver(onFrame);
  game::Options options;
  options.scale = scale;
  options.display = game::Display::Window;
  game::run(options);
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
  std::printf("frame interval ms: min %.4f  median %.4f  p90 %.4f  p99 %.3f  max %.3f\n",
              percentile(intervals, 0.0), percentile(intervals, 0.5), percentile(intervals, 0.9),
              percentile(intervals, 0.99), percentile(intervals, 1.0));
  std::printf("process CPU: %.2f s in %.2f s = %.1f %% of one core\n", cpu, wall,
              100.0 * cpu / wall);
  const double median = percentile(intervals, 0.5), p99 = percentile(intervals, 0.99);
  const bool met = 100.0 * cpu / wall <= 5.0 && median >= 16.4 && median <= 16.8 && p99 <= 17.5;
  std::printf("goals (<= 5 %% CPU, median 16.4-16.8 ms, p99 <= 17.5 ms): %s\n",
              met ? "met" : "NOT met");
  std::printf("result %d %.3f %.4f %.3f\n", scale, 100.0 * cpu / wall, median, p99);
  return 0;
}

struct ScaleResult {
  int32_t scale = 0;
  double cpu = 0, median = 0, p99 = 0;
};

// Runs this program at one scale and passes its report on.
bool runChild(const char* self, int32_t scale, ScaleResult& result) {
  const std::string command = std::string(self) + " --scale " + std::to_string(scale);
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return false;
  char line[512];
  bool found = false;
  while (std::fgets(line, sizeof line, child) != nullptr) {
    if (std::sscanf(line, "result %d %lf %lf %lf", &result.scale, &result.cpu, &result.median,
                    &result.p99) == 4)
      found = true;
    else
      std::fputs(line, stdout);
  }
  return pclose(child) == 0 && found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--scale") == 0) return runAtScale(std::atoi(argv[2]));
  char folder[] = "/tmp/yuletrain-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  setenv("XDG_CONFIG_HOME", folder, 1);
  constexpr int32_t Scales[] = {1, 2, 3};
  std::vector<ScaleResult> results(std::size(Scales));
  for (int32_t turn = 0; turn < 2; ++turn)
    for (size_t i = 0; i < std::size(Scales); ++i) {
      std::printf("\n-- window scale %d, run %d\n", Scales[i], turn + 1);
      std::fflush(stdout);
      ScaleResult result;
      if (!runChild(argv[0], Scales[i], result)) {
        std::fprintf(stderr, "the run at scale %d failed\n", Scales[i]);
        std::filesystem::remove_all(folder);
        return 1;
      }
      if (turn == 0 || result.cpu < results[i].cpu) results[i] = result;
    }
  std::filesystem::remove_all(folder);
  std::printf(
      "\nthe quieter run of each scale:\n"
      "scale  CPU %% of one core  x scale 1  median ms  p99 ms\n");
  for (const ScaleResult& r : results)
    std::printf("%5d  %17.2f  %9.2f  %9.3f  %6.2f\n", r.scale, r.cpu, r.cpu / results[0].cpu,
                r.median, r.p99);
  const double ratio = results[1].cpu / results[0].cpu;
  std::printf("goal (scale 2 at most 1.5 x the CPU of scale 1): %s\n",
              ratio <= 1.5 ? "met" : "NOT met");
  reportSleepLateness();
  return 0;
}
