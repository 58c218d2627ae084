// What recording a game costs the main loop: the recorder's share of each
// frame, on input that changes as a player's does (a new run every few frames).
#include <benchmark/benchmark.h>

#include "bench/heavy_frames.h"
#include "game/recording.h"

namespace {

void BM_RecordFrame(benchmark::State& state) {
  bench::startGame();
  game::Recorder recorder;
  recorder.take({}, game::FrameEvent::GameBegins);
  int32_t frame = 0;
  for (auto _ : state) {
    ++frame;
    const game::PassInput input{200 + frame / 3 % 200, 240 + frame / 5 % 60, 0};
    benchmark::DoNotOptimize(recorder.take(input, game::FrameEvent::None));
  }
  benchmark::DoNotOptimize(recorder.finished().runs.size());
  bench::endGame();
}
// Half an hour of frames: a long game, its runs growing as they do in play.
BENCHMARK(BM_RecordFrame)->Iterations(61 * 60 * 30)->Repetitions(5)->Unit(benchmark::kNanosecond);

}  // namespace
