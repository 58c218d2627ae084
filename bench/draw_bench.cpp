// The pieces of the heaviest frames on the software screen: a full-screen
// picture, the 764-pixel turned Santa and six fade tiles. The frames whole
// are measured in frames_bench.cpp.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "platform/core/screen.h"
#include "platform/platform.h"

namespace {

using namespace platform;

void prepare() {
  resetSprites();
  setScreenActive(true);
  newSprite(14, 640, 400, ModePlain);
  beginDrawing(spriteTarget(14));
  fillBox(0, 0, 640, 400, rgb(40, 50, 70));
  endDrawing();
  // A Santa-like source: a figure on a keyed background.
  newSprite(15, 64, 64, ModeScalableSource);
  beginDrawing(spriteTarget(15));
  fillBox(0, 0, 64, 64, rgb(33, 158, 0));
  fillBox(12, 7, 40, 50, rgb(200, 20, 20));
  fillBox(20, 20, 24, 10, rgb(240, 240, 240));
  endDrawing();
  setColorKey(15, 33, 158, 0);
  newScalableSprite(16, 15);
  newSprite(17, 256, 256, ModeScalableSource);
  beginDrawing(spriteTarget(17));
  fillBox(0, 0, 256, 256, rgb(5, 5, 5));
  endDrawing();
  newScalableSprite(18, 17);
}

void fadeOverlay(int32_t level) {
  for (int32_t y : {0, 257})
    for (int32_t x : {0, 257, 514}) blitBlended(18, x, y, level);
}

void BM_FullScreenBlit(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    blit(14, 0, 0);
    benchmark::DoNotOptimize(framePixels()[0]);
  }
}
BENCHMARK(BM_FullScreenBlit);

// The same blit as the main loop meets it: after a frame's sleep, with the
// picture and the back buffer no longer in the processor's caches.
void BM_FullScreenBlitAfterSleep(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(14));
    state.ResumeTiming();
    blit(14, 0, 0);
    benchmark::DoNotOptimize(framePixels()[0]);
  }
}
BENCHMARK(BM_FullScreenBlitAfterSleep)->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_LargestTurnedSanta(benchmark::State& state) {
  prepare();
  blit(14, 0, 0);
  for (auto _ : state) {
    begin3D();
    scaleSprite3D(16, 764, 764);
    rotateSprite3D(16, 299, 1);
    blitBlended(16, -204, -4, 254);
    end3D();
    benchmark::DoNotOptimize(framePixels()[0]);
  }
}
BENCHMARK(BM_LargestTurnedSanta);

void BM_FadeOverlay(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    begin3D();
    fadeOverlay(128);
    end3D();
    benchmark::DoNotOptimize(framePixels()[0]);
  }
}
BENCHMARK(BM_FadeOverlay);

}  // namespace

namespace {

// The text of the busiest frames: a ticker line and the score line.
void BM_TickerAndScoreText(benchmark::State& state) {
  prepare();
  const Font small = CreateFontA(24, 0, 0, 0, 0, "Verdana");
  const Font big = CreateFontA(48, 0, 0, 0, 0, "Verdana");
  for (auto _ : state) {
    beginDrawing(screenTarget());
    setDrawingMode(DrawTransparent);
    setDrawingFont(small);
    setPenColor(244, 244, 244);
    const std::string line = "Quarzel, Brisko, Feldrun and Mirrow";
    setTextPosition(635 - textWidth(line), 220);
    drawText(line);
    setDrawingFont(big);
    setPenColor(255, 255, 255);
    setTextPosition(10, 335);
    drawText("Score: " + decimalText(123456));
    endDrawing();
    benchmark::DoNotOptimize(framePixels()[0]);
  }
}
BENCHMARK(BM_TickerAndScoreText);

}  // namespace
