// A game at its start-up values on the headless software screen, with the
// real fonts and sprites and a seeded random generator.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "game/shell.h"
#include "media/catalogue.h"
#include "model/records.h"
#include "platform/core/audio_probe.h"
#include "platform/core/screen.h"
#include "platform/platform.h"

namespace yule_test {

// The smallest box around the pixels of a region that differ from black by
// more than `threshold` in some channel; empty when there are none.
struct LitBox {
  int32_t left = INT32_MAX;
  int32_t top = INT32_MAX;
  int32_t right = INT32_MIN;   // last lit column
  int32_t bottom = INT32_MIN;  // last lit row
  uint32_t brightest = 0;
  bool empty() const { return right < left; }
};

inline uint32_t maxChannel(uint32_t pixel) {
  return std::max({pixel >> 16 & 255u, pixel >> 8 & 255u, pixel & 255u});
}

struct Spot {
  int32_t x;
  int32_t y;
};

// The brightest pixel of a region: where a blend over it shows best.
inline Spot brightestSpot(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  Spot best{x0, y0};
  uint32_t level = 0;
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) {
      const uint32_t p = platform::framePixel(x, y);
      const uint32_t sum = (p & 255u) + (p >> 8 & 255u) + (p >> 16 & 255u);
      if (sum > level) {
        level = sum;
        best = {x, y};
      }
    }
  return best;
}

// Each channel of `under` with the fade tiles' (5, 5, 5) blended over it at
// opacity `level`, as the exact fraction; the screen may round either way.
inline bool fadedFrom(uint32_t pixel, uint32_t under, int32_t level) {
  for (int shift : {0, 8, 16}) {
    const double want = (5.0 * level + double(under >> shift & 255u) * (255 - level)) / 255.0;
    const double got = double(pixel >> shift & 255u);
    if (got < want - 1.0 || got > want + 1.0) return false;
  }
  return true;
}

inline LitBox litBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t threshold = 40) {
  LitBox box;
  const uint32_t* pixels = platform::framePixels();
  for (int32_t y = std::max(y0, 0); y < std::min(y1, platform::ScreenHeight); ++y)
    for (int32_t x = std::max(x0, 0); x < std::min(x1, platform::ScreenWidth); ++x) {
      const uint32_t pixel = pixels[size_t(y) * size_t(platform::ScreenWidth) + size_t(x)];
      if (maxChannel(pixel) <= threshold) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
      if (maxChannel(pixel) > maxChannel(box.brightest)) box.brightest = pixel;
    }
  return box;
}

inline constexpr uint32_t TestSeed = 20261224;

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    game::g = game::Globals{};
    game::setFirstStartupValues();
    game::setRemainingStartupValues();
    platform::resetSprites();
    platform::setScreenActive(true);
    game::makeFonts();
    media::makeSprites();
    media::makeSounds();  // play counts start again from 0
    seed(TestSeed);
  }

  // The soundtrack, loaded once for the whole run and left stopped.
  static bool loadSoundtrack() {
    if (!platform::moduleLoaded()) game::startSoundtrack();
    platform::stopModule();
    return platform::moduleLoaded();
  }

  void TearDown() override {
    platform::resetSprites();
    platform::setScreenActive(false);
  }

  static void seed(uint32_t value) { platform::seedRandom(value); }

  static game::GameRecords& records() { return game::g.records; }
  static game::SceneSlot& row(int32_t number) { return game::g.records.sceneTable[number]; }
  static game::Santa& santa(int32_t number) { return game::g.records.santaLine[number]; }
};

}  // namespace yule_test
