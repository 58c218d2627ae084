// The picture enlarged into window pixels by each whole scale, as presenting
// a frame in a larger window or in fullscreen does it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "platform/sdl/scale.h"

namespace {

void BM_ScaleNearest(benchmark::State& state) {
  constexpr int32_t Width = 640, Height = 400;
  const auto scale = int32_t(state.range(0));
  std::vector<uint32_t> picture(size_t(Width) * Height);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint32_t(i) * 2654435761u;
  const size_t pitch = size_t(Width) * size_t(scale) * sizeof(uint32_t);
  // Page-aligned, as the window's shared memory is.
  auto* window = static_cast<uint32_t*>(std::aligned_alloc(4096, pitch * size_t(Height * scale)));
  for (auto _ : state) {
    platform::scaleNearest(picture.data(), Width, Width, Height, scale, window, pitch);
    benchmark::DoNotOptimize(window[0]);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pitch) * Height * scale);
  std::free(window);
}
BENCHMARK(BM_ScaleNearest)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
