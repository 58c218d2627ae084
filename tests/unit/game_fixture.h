// A game at its start-up values on the headless software screen, with the
// real fonts and sprites and a seeded random generator.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "game/records.h"
#include "media/catalogue.h"
#include "platform/platform.h"

#if __has_include("platform/screen.h")
#include "platform/screen.h"
#define YULE_HAS_SCREEN 1
#else
#define YULE_HAS_SCREEN 0
#endif

namespace yule_test {

inline constexpr uint32_t TestSeed = 20261224;

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    game::g = game::Globals{};
    game::setFirstStartupValues();
    game::setRemainingStartupValues();
#if YULE_HAS_SCREEN
    platform::resetSprites();
    platform::setScreenActive(true);
#endif
    media::makeFonts();
    media::makeSprites();
    seed(TestSeed);
  }

  void TearDown() override {
#if YULE_HAS_SCREEN
    platform::resetSprites();
    platform::setScreenActive(false);
#endif
  }

  static void seed([[maybe_unused]] uint32_t value) {
#if YULE_HAS_SCREEN
    platform::seedRandom(value);
#endif
  }

  static game::GameRecords& records() { return game::g.records; }
  static game::SceneSlot& row(int32_t number) { return game::g.records.sceneTable[number]; }
  static game::Santa& santa(int32_t number) { return game::g.records.santaLine[number]; }
};

}  // namespace yule_test
