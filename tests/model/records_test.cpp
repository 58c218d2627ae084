/*
 * Checks that the two startup steps, run in order on fresh globals, give the records and title
 * values the game starts from.
 */
#include <gtest/gtest.h>

#include "model/records.h"

namespace {

using namespace game;

TEST(Records, StartupValuesMatchTheGamesFirstFrame) {
  g = Globals{};
  setFirstStartupValues();
  setRemainingStartupValues();
  EXPECT_EQ(g.records, startGameRecords());
  EXPECT_EQ(g.records.sceneTable[3], (SceneSlot{0, 0, 0}));
  EXPECT_EQ(g.records.sceneTable[RowPresent], (SceneSlot{7, 1000, 100}));
  EXPECT_EQ(g.records.santaLine[4], (Santa{5, 0, 40, 260, 0.0f, 0}));
  // Size 32 is 3 × 10 + 2; one title frame steps these values to {11, 35, 1, 31, 1}.
  EXPECT_EQ(g.logoMotion, (LogoMotion{10, 32, 1, 30, 1}));
  EXPECT_EQ(g.musicVolume, 60);
  EXPECT_EQ(g.records.scrollSpeed, 2);
  EXPECT_EQ(g.records.santasLeft, 5);
}

}  // namespace
