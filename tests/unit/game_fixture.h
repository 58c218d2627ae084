// A game at its start-up values on the headless software screen, with the
// real fonts and sprites and a seeded random generator.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "game/records.h"
#include "media/catalogue.h"
#include "platform/platform.h"
#include "platform/screen.h"

namespace yule_test {

inline constexpr uint32_t TestSeed = 20261224;

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    game::g = game::Globals{};
    game::setFirstStartupValues();
    game::setRemainingStartupValues();
    platform::resetSprites();
    platform::setScreenActive(true);
    media::makeFonts();
    media::makeSprites();
    seed(TestSeed);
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
