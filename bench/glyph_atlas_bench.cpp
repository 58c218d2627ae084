// The browser's text, drawn from the glyph atlas: composed anew every frame,
// where the desktop keeps the last line it drew. Compare with
// BM_TickerAndScoreText in draw_bench.cpp.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/glyph_atlas.h"
#include "platform/core/screen.h"
#include "platform/platform.h"

namespace {

using namespace platform;

// Reading the atlas, which the browser does once, at its first text.
void BM_ReadGlyphAtlas(benchmark::State& state) {
  for (auto _ : state) {
    const detail::GlyphAtlas atlas(embedded::glyphAtlas, embedded::glyphAtlasSize);
    benchmark::DoNotOptimize(atlas.faces().data());
  }
}
BENCHMARK(BM_ReadGlyphAtlas);

void BM_TickerAndScoreTextFromAtlas(benchmark::State& state) {
  const detail::GlyphAtlas atlas(embedded::glyphAtlas, embedded::glyphAtlasSize);
  const detail::AtlasFace* small = atlas.find(24, 0);
  const detail::AtlasFace* big = atlas.find(48, 0);
  if (small == nullptr || big == nullptr) {
    state.SkipWithError("the atlas holds no such faces");
    return;
  }
  const detail::Canvas screen{framePixels(), ScreenWidth, ScreenHeight};
  const std::string line = "Quarzel, Brisko, Feldrun and Mirrow";
  for (auto _ : state) {
    detail::drawLine(screen, *small, line, 635 - detail::lineWidth(*small, line), 220, 0xF4F4F4);
    detail::drawLine(screen, *big, "Score: " + decimalText(123456), 10, 335, 0xFFFFFF);
    benchmark::DoNotOptimize(framePixels()[0]);
  }
}
BENCHMARK(BM_TickerAndScoreTextFromAtlas);

}  // namespace
