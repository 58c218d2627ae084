// The costliest frames the game draws, each on the headless software screen.
#include <benchmark/benchmark.h>

#include "bench/heavy_frames.h"
#include "platform/core/screen.h"

namespace {

void BM_HeaviestTitleFrame(benchmark::State& state) {
  bench::startGame();
  for (auto _ : state) {
    bench::heaviestTitleFrame();
    // Reading the first pixel through DoNotOptimize keeps the drawing from being dropped as unused
    // work.
    benchmark::DoNotOptimize(platform::framePixels()[0]);
  }
  bench::endGame();
}
BENCHMARK(BM_HeaviestTitleFrame)->Unit(benchmark::kMicrosecond);

void BM_HeaviestGameplayFrame(benchmark::State& state) {
  bench::startGame();
  // The busy records are built once, outside the loop, so only drawing the frame itself is timed.
  const game::GameRecords busy = bench::busyGameRecords();
  for (auto _ : state) {
    bench::heaviestGameplayFrame(busy);
    benchmark::DoNotOptimize(platform::framePixels()[0]);
  }
  bench::endGame();
}
BENCHMARK(BM_HeaviestGameplayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
