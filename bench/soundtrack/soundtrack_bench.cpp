// What a second of the carol costs to render: our player against libxmp
// (spline) and libopenmpt (its defaults), all at 44100 Hz stereo. Each
// iteration renders one second; the song loops, so every second is music.
#include <benchmark/benchmark.h>
#include <libopenmpt/libopenmpt.hpp>
#include <xmp.h>

#include <algorithm>
#include <vector>

#include "media/assets.h"
#include "platform/core/jcalg1.h"
#include "platform/core/xm_module.h"
#include "platform/core/xm_player.h"

namespace {

constexpr int32_t Rate = 44100;
constexpr int32_t Block = 1024;

std::vector<uint8_t> carol() {
  std::vector<uint8_t> m(embedded::packedSoundtrackSize * 16);
  const int32_t n = jcalg1::unpack(embedded::packedSoundtrack, embedded::packedSoundtrackSize, m.data(), m.size());
  m.resize(size_t(std::max(n, 0)));
  return m;
}

void BM_SecondOfMusic_Ours(benchmark::State& state) {
  const std::vector<uint8_t> bytes = carol();
  xm::Module module;
  if (!xm::load(bytes.data(), bytes.size(), module).empty()) return state.SkipWithError("not loaded");
  xm::Player player(std::move(module));
  std::vector<int32_t> mix(2 * Block);
  for (auto _ : state)
    for (int32_t f = 0; f < Rate; f += Block) {
      std::fill(mix.begin(), mix.end(), 0);
      player.render(mix.data(), Block);
      benchmark::DoNotOptimize(mix.data());
    }
}
BENCHMARK(BM_SecondOfMusic_Ours)->Unit(benchmark::kMicrosecond);

void BM_SecondOfMusic_Libxmp(benchmark::State& state) {
  const std::vector<uint8_t> bytes = carol();
  xmp_context x = xmp_create_context();
  if (xmp_load_module_from_memory(x, bytes.data(), long(bytes.size())) != 0 || xmp_start_player(x, Rate, 0) != 0)
    return state.SkipWithError("not loaded");
  xmp_set_player(x, XMP_PLAYER_INTERP, XMP_INTERP_SPLINE);
  std::vector<int16_t> pcm(2 * Block);
  for (auto _ : state)
    for (int32_t f = 0; f < Rate; f += Block) {
      xmp_play_buffer(x, pcm.data(), Block * 4, 0);
      benchmark::DoNotOptimize(pcm.data());
    }
  xmp_end_player(x);
  xmp_release_module(x);
  xmp_free_context(x);
}
BENCHMARK(BM_SecondOfMusic_Libxmp)->Unit(benchmark::kMicrosecond);

void BM_SecondOfMusic_Libopenmpt(benchmark::State& state) {
  openmpt::module module(carol());
  module.set_repeat_count(-1);
  std::vector<int16_t> pcm(2 * Block);
  for (auto _ : state)
    for (int32_t f = 0; f < Rate; f += Block) {
      module.read_interleaved_stereo(Rate, Block, pcm.data());
      benchmark::DoNotOptimize(pcm.data());
    }
}
BENCHMARK(BM_SecondOfMusic_Libopenmpt)->Unit(benchmark::kMicrosecond);

}  // namespace
