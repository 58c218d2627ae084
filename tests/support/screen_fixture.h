// A headless screen for tests: active, black, with no sprite, font, block or
// 3D pass left over from an earlier test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/core/screen.h"
#include "platform/platform.h"

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::resetSprites();
    platform::setScreenActive(true);
    platform::clearFrame(0, 0, 0);
    platform::seedRandom(1234);
  }
  void TearDown() override {
    platform::resetSprites();
    platform::setScreenActive(false);
  }

  static uint32_t pixel(int32_t x, int32_t y) { return platform::framePixel(x, y); }
  static constexpr uint32_t xrgb(uint32_t r, uint32_t g, uint32_t b) {
    return r << 16 | g << 8 | b;
  }

  // A sprite filled with one colour through a drawing block.
  static void makeFilledSprite(platform::SpriteId id, int32_t w, int32_t h, int32_t mode, int32_t r,
                               int32_t g, int32_t b) {
    ASSERT_NE(platform::newSprite(id, w, h, mode), 0);
    ASSERT_NE(platform::beginDrawing(platform::spriteTarget(id)), 0);
    platform::fillBox(0, 0, w, h, platform::rgb(r, g, b));
    platform::endDrawing();
  }
};
