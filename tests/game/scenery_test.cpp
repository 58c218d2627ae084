/*
 * Tests the scrolling scenery in play::gameplayFrame: where everything stands after a game's first
 * frame, how the mountain and snow strip pairs wrap, the play::keptApart spacing rule, and how the
 * ground obstacle, the insect and the present are placed again once they leave. Loops over seed(s)
 * cover the random placements, and each one compares positions against ranges rather than fixed
 * values. The insect's tremble is seen only in the drawn pixels, found by rendering the same
 * seeded frame with and without the insect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "play/gameplay.h"
#include "play/scenery.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace yule_test;
using game::g;

class SceneryTest : public GameFixture {
 protected:
  // The cursor sits at 0,0, away from every Santa.
  static void frameAway() { play::gameplayFrame(0, 0); }
  static void parkObstacles() {
    row(g.records.groundObstacle).x = 5000;
    row(game::RowInsect).x = 5000;
    row(game::RowPresent).x = 5000;
  }
};

// At speed 2 the log, insect and present each move 2 pixels, while the mountains move 1. The
// snowman and sign post stay at 700 while the log is the ground obstacle (index 0).
TEST_F(SceneryTest, FirstFrameOfAGameMovesEverythingByTheStartSpeed) {
  frameAway();
  EXPECT_EQ(row(game::RowLog), (game::SceneSlot{3, 698, 294}));
  EXPECT_EQ(row(game::RowMountainsFirst).x, -1);
  EXPECT_EQ(row(game::RowMountainsSecond).x, 649);
  EXPECT_EQ(row(game::RowSnowFirst).x, -1);
  EXPECT_EQ(row(game::RowSnowSecond).x, 733);
  EXPECT_EQ(row(game::RowInsect), (game::SceneSlot{6, 1498, 100}));
  EXPECT_EQ(row(game::RowPresent), (game::SceneSlot{7, 998, 100}));
  EXPECT_EQ(row(game::RowSnowman).x, 700);
  EXPECT_EQ(row(game::RowSignPost).x, 700);
  EXPECT_EQ(g.records.groundObstacle, 0);
  EXPECT_EQ(g.records.score, 0);
  EXPECT_EQ(g.records.scrollSpeed, 2);
  EXPECT_EQ(g.records.santasLeft, 5);
  EXPECT_EQ(santa(0).stepCountdown, 4);
  for (const game::Santa& s : g.records.santaLine) {
    EXPECT_EQ(s.frame, 0);
    EXPECT_EQ(s.y, 260);
  }
}

// The mountains move 1 pixel a frame at speed 2. The first strip reaches -645 after 645 frames and
// wraps to 630 on the next. The second strip (4 by then) wraps 650 frames later, when the first is
// at 630 - 650 = -20.
TEST_F(SceneryTest, MountainStripsWrapOneAfterTheOther) {
  platform::setScreenActive(false);  // positions only
  for (int32_t frame = 1; frame <= 645; ++frame) {
    parkObstacles();
    frameAway();
  }
  EXPECT_EQ(row(game::RowMountainsFirst).x, -645);
  parkObstacles();
  frameAway();
  EXPECT_EQ(row(game::RowMountainsFirst).x, 630);
  EXPECT_EQ(row(game::RowMountainsSecond).x, 4);
  for (int32_t frame = 1; frame <= 650; ++frame) {
    parkObstacles();
    frameAway();
  }
  EXPECT_EQ(row(game::RowMountainsSecond).x, 630);
  EXPECT_EQ(row(game::RowMountainsFirst).x, -20);
}

// Mountains move by speed / 2 and wrap to 630 once they pass -645, while snow moves by the full
// speed and wraps to 700 once it passes -715. For example, -644 at speed 5 moves 2 to -646 and
// lands on 630, however far past -645 it went.
TEST_F(SceneryTest, StripsWrapOnlyOncePastTheirThreshold) {
  struct Case {
    int32_t row;
    int32_t speed;
    int32_t before;
    int32_t after;
  };
  const Case cases[] = {
      {game::RowMountainsFirst, 2, -644, -645}, {game::RowMountainsFirst, 2, -645, 630},
      {game::RowMountainsSecond, 3, -645, 630}, {game::RowMountainsFirst, 4, -643, -645},
      {game::RowMountainsFirst, 5, -644, 630},  {game::RowSnowFirst, 2, -713, -715},
      {game::RowSnowFirst, 2, -714, 700},       {game::RowSnowSecond, 3, -712, -715},
      {game::RowSnowSecond, 3, -713, 700},
  };
  for (const Case& c : cases) {
    SetUp();
    g.records.scrollSpeed = c.speed;
    row(c.row).x = c.before;
    frameAway();
    EXPECT_EQ(row(c.row).x, c.after)
        << "row " << c.row << " from " << c.before << " at " << c.speed;
  }
}

// A placement closer than 100 to the other position is pushed on by 220: 1000 against 901 (99
// apart) gives 1220. At exactly 100 apart, as with 1100 or 900, it is left as it is.
TEST(KeptApart, PushesOnceWhenCloserThanAHundred) {
  struct Case {
    int32_t placed;
    int32_t other;
    int32_t result;
  };
  const Case cases[] = {
      {1000, 1050, 1220}, {1000, 1100, 1000}, {1000, 900, 1000},  {1000, 901, 1220},
      {1000, 1099, 1220}, {1000, 1000, 1220}, {1950, 2000, 2170}, {700, -40, 700},
      {1200, 1420, 1200},  // the push may land right on top of it; nothing checks again
  };
  for (const Case& c : cases)
    EXPECT_EQ(play::keptApart(c.placed, c.other), c.result) << c.placed << " vs " << c.other;
}

// -30 is not yet past the limit, so the log moves to -32. The next frame replaces it with row 0, 1
// or 2 at 700..1200, plus a possible 220 push.
TEST_F(SceneryTest, GroundObstacleAtMinus30MovesOnceMoreBeforeItIsReplaced) {
  row(game::RowLog).x = -30;
  frameAway();
  EXPECT_EQ(g.records.groundObstacle, 0);
  EXPECT_EQ(row(game::RowLog).x, -32);
  frameAway();
  const int32_t chosen = g.records.groundObstacle;
  ASSERT_GE(chosen, 0);
  ASSERT_LE(chosen, 2);
  EXPECT_GE(row(chosen).x, 700);
  EXPECT_LE(row(chosen).x, 1420);
}

// The rules are seen through the frame: the insect is measured against the
// present before the present moves, the ground obstacle against the insect
// after it moved.
TEST_F(SceneryTest, PlacementsKeepTheirDistanceAgainstTheRightPositions) {
  // When a placed insect falls outside 1500..2000 or is within 100 of the present, it must be a
  // push of 220 from within 100 of 1750. The counts show that across the seeds some placements are
  // pushed and some are not.
  int32_t insectPushed = 0;
  int32_t groundPushed = 0;
  for (uint32_t s = 1; s <= 60; ++s) {
    g.records = game::startGameRecords();
    seed(s);
    row(game::RowInsect).x = -41;
    row(game::RowPresent).x = 1750;
    frameAway();
    const int32_t insectX = row(game::RowInsect).x;
    const int32_t insectY = row(game::RowInsect).y;
    EXPECT_GE(insectY, 50);
    EXPECT_LE(insectY, 150);
    if (insectX >= 1500 && insectX <= 2000 && std::abs(insectX - 1750) >= 100) continue;
    EXPECT_LT(std::abs(insectX - 220 - 1750), 100) << "seed " << s;
    ++insectPushed;
  }
  for (uint32_t s = 1; s <= 60; ++s) {
    g.records = game::startGameRecords();
    seed(s);
    row(game::RowLog).x = -31;
    row(game::RowInsect).x = 952;  // moved to 950 before the obstacle is placed
    frameAway();
    const int32_t x = row(g.records.groundObstacle).x;
    if (x >= 700 && x <= 1200 && std::abs(x - 950) >= 100) continue;
    EXPECT_LT(std::abs(x - 220 - 950), 100) << "seed " << s;
    ++groundPushed;
  }
  EXPECT_GT(insectPushed, 0);
  EXPECT_LT(insectPushed, 60);
  EXPECT_GT(groundPushed, 0);
  EXPECT_LT(groundPushed, 60);
}

// The insect's pixels are what differs from the same frame without it.
TEST_F(SceneryTest, InsectTremblesUpToThreePixelsBelowItsRow) {
  // Setting the same seed before each render makes both frames draw alike apart from the insect.
  // The changed pixels stay in columns 400..431.
  std::vector<int32_t> tops;
  for (uint32_t s = 1; s <= 40; ++s) {
    std::vector<uint32_t> without;
    for (const int32_t insectX : {5000, 400}) {
      g.records = game::startGameRecords();
      row(game::RowInsect) = {media::SpriteInsect, insectX, 100};
      seed(s);
      frameAway();
      if (insectX == 5000)
        without.assign(platform::framePixels(), platform::framePixels() + 640 * 400);
    }
    // The row's y stays at 100, so the 0..3 pixel tremble appears only in the drawing.
    EXPECT_EQ(row(game::RowInsect).y, 100);
    int32_t top = INT32_MAX;
    for (int32_t y = 0; y < 400; ++y)
      for (int32_t x = 0; x < 640; ++x)
        if (platform::framePixel(x, y) != without[size_t(y) * 640 + size_t(x)]) {
          ASSERT_GE(x, 400);
          ASSERT_LT(x, 432);
          top = std::min(top, y);
        }
    ASSERT_NE(top, INT32_MAX) << "seed " << s;
    tops.push_back(top);
  }
  const auto [low, high] = std::minmax_element(tops.begin(), tops.end());
  EXPECT_GE(*low, 100);
  EXPECT_EQ(*high - *low, 3);
  std::sort(tops.begin(), tops.end());
  EXPECT_EQ(std::unique(tops.begin(), tops.end()) - tops.begin(), 4)
      << "every offset 0 to 3 turns up";
}

TEST_F(SceneryTest, PresentLeavingTheScreenComesBackFarAway) {
  row(game::RowPresent).x = -50;
  frameAway();
  EXPECT_EQ(row(game::RowPresent).x, -52);
  frameAway();
  EXPECT_GE(row(game::RowPresent).x, 2000);
  EXPECT_LE(row(game::RowPresent).x, 5000);
  EXPECT_GE(row(game::RowPresent).y, 50);
  EXPECT_LE(row(game::RowPresent).y, 150);
}

}  // namespace
