/*
 * Tests how play::gameplayFrame moves the line of five Santas: the jump path and its rounding in
 * play::nextHeight, the cursor box that starts a jump on Santa 0, the walk cycle and its scoring,
 * and what happens when Santas meet the ground obstacle, the insect or the present. Each test
 * starts from the GameFixture state, and loops reset it with SetUp. A test drives frames with a
 * cursor position and reads results back through santa(), row(), g.records and the platform's
 * sound play counts. Frames that must see only what the test set up call parkObstacles first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "play/gameplay.h"
#include "play/santas.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace yule_test;
using game::g;

// Far from every Santa: the cursor box never touches one here.
constexpr int32_t AwayX = 0;
constexpr int32_t AwayY = 0;

class SantaLineTest : public GameFixture {
 protected:
  // The cursor sits at 0,0, which is outside the box the cursor-box test finds for Santa 0 (x
  // 281..314, y 251..339).
  static void frameAway() { play::gameplayFrame(AwayX, AwayY); }
  // Keep the obstacles out of reach so only what a test sets up happens.
  static void parkObstacles() {
    // Only the row that groundObstacle names is moved here, so any other ground rows stay where
    // they are.
    row(g.records.groundObstacle).x = 5000;
    row(game::RowInsect).x = 5000;
    row(game::RowPresent).x = 5000;
  }
};

// Halves round to the even pixel, as in 244 - 15.5 = 228.5, which gives 228, and -11 - 0.5 =
// -11.5, which gives -12.
TEST(NextHeight, HalvesGoToTheEvenPixel) {
  EXPECT_EQ(play::nextHeight(244, -15.5f), 228);  // 228.5
  EXPECT_EQ(play::nextHeight(228, 1.5f), 230);    // 229.5
  EXPECT_EQ(play::nextHeight(-12, 0.5f), -12);    // -11.5
  EXPECT_EQ(play::nextHeight(-11, -0.5f), -12);   // -11.5
  EXPECT_EQ(play::nextHeight(260, 0.0f), 260);
  EXPECT_EQ(play::nextHeight(10, -16.0f), -6);
}

TEST_F(SantaLineTest, JumpFollowsTheGamesPathAndJumpsAgainOnLanding) {
  // The speed starts at -16 and gains 0.5 a frame, with each step rounded by nextHeight. So 260 -
  // 16 = 244, then 228.5 gives 228, and the Santa passes an apex of -12 before it is back at 260
  // after 66 frames.
  const std::vector<int32_t> path = {
      244, 228, 213, 198, 184, 170, 157, 144, 132, 120, 109, 98,  88,  78,  69,  60,  52,
      44,  37,  30,  24,  18,  13,  8,   4,   0,   -3,  -6,  -8,  -10, -11, -12, -12, -12,
      -11, -10, -8,  -6,  -3,  0,   4,   8,   13,  18,  24,  30,  37,  44,  52,  60,  69,
      78,  88,  98,  109, 120, 132, 144, 157, 170, 184, 198, 213, 228, 244, 260};
  ASSERT_EQ(path.size(), 66u);
  // The cursor rests on Santa 0 the whole time.
  for (size_t i = 0; i < path.size(); ++i) {
    parkObstacles();
    play::gameplayFrame(290, 290);
    ASSERT_EQ(santa(0).y, path[i]) << "frame " << i + 1;
    // The cursor stays on Santa 0, but the count stays at one, so an airborne Santa is not started
    // again.
    ASSERT_EQ(platform::soundPlayCount(media::SoundJump), 1) << "frame " << i + 1;
    ASSERT_EQ(santa(0).airborne, 1) << "frame " << i + 1;
    EXPECT_EQ(santa(1).y, 260);
  }
  parkObstacles();
  play::gameplayFrame(290, 290);
  EXPECT_EQ(santa(0).airborne, 1) << "lands and takes off in the same frame";
  EXPECT_EQ(santa(0).y, 244);
  EXPECT_EQ(santa(0).verticalSpeed, -16.0f);
  EXPECT_EQ(platform::soundPlayCount(media::SoundJump), 2);
}

TEST_F(SantaLineTest, CursorBoxReachesSanta0WithinItsBounds) {
  struct Case {
    int32_t cursorX;
    int32_t cursorY;
    bool jumps;
  };
  // The box covers cursor x 281..314 and y 251..339 inclusive. Each boundary is tested on both
  // sides, and so is one corner.
  const Case cases[] = {
      {281, 300, true},
      {314, 300, true},
      {280, 300, false},
      {315, 300, false},
      {300, 251, true},
      {300, 339, true},
      {300, 250, false},
      {300, 340, false},
      {281, 251, true},
      {314, 339, true},
      {280, 251, false},
      {314, 340, false},
      // At the ends of 32 bits the box stays far away, not wrapped round.
      {INT32_MIN, 300, false},
      {300, INT32_MIN, false},
      {INT32_MAX, INT32_MAX, false},
  };
  for (const Case& c : cases) {
    // SetUp runs for each case, so every case starts from the fixture state on the ground.
    SetUp();
    play::gameplayFrame(c.cursorX, c.cursorY);
    EXPECT_EQ(santa(0).airborne, c.jumps ? 1 : 0) << "cursor " << c.cursorX << "," << c.cursorY;
    EXPECT_EQ(platform::soundPlayCount(media::SoundJump), c.jumps ? 1 : 0);
    EXPECT_EQ(santa(0).y, c.jumps ? 244 : 260) << "cursor " << c.cursorX << "," << c.cursorY;
    EXPECT_EQ(santa(1).airborne, 0);
  }
}

// The picture is (frame / 6) % 3, so one walk cycle lasts 18 frames. Each cycle scores one point
// per living Santa. For example, at frame 36 with two Santas lost, the score is 2 * 3 = 6.
TEST_F(SantaLineTest, LineStepsEverySixthFrameAndScoresEachLivingSanta) {
  struct Case {
    int32_t santasLost;
    int32_t pointsPerCycle;
  };
  for (const Case c : {Case{0, 5}, Case{2, 3}}) {
    SetUp();
    // Santas are lost from the back of the line (4, then 3), so the loop below checks only the
    // living ones.
    for (int32_t i = 0; i < c.santasLost; ++i) {
      santa(4 - i).frame = game::LostFrame;
      g.records.santasLeft -= 1;
    }
    for (int32_t frame = 1; frame <= 54; ++frame) {
      frameAway();
      const int32_t cycles = frame / 18;
      ASSERT_EQ(g.records.score, cycles * c.pointsPerCycle) << "frame " << frame;
      const int32_t picture = (frame / 6) % 3;
      for (int32_t i = 0; i < game::SantaCount - c.santasLost; ++i)
        ASSERT_EQ(santa(i).frame, picture) << "Santa " << i << " frame " << frame;
    }
  }
}

// Santa 0's stepCountdown still runs 5 - frame % 6 while it is lost. After 36 frames the score is
// 2 cycles * 4 living Santas = 8.
TEST_F(SantaLineTest, LostSanta0StillTimesTheWalk) {
  santa(0).frame = game::LostFrame;
  g.records.santasLeft = 4;
  for (int32_t frame = 1; frame <= 36; ++frame) {
    frameAway();
    ASSERT_EQ(santa(0).frame, game::LostFrame);
    ASSERT_EQ(santa(1).frame, (frame / 6) % 3) << "frame " << frame;
    ASSERT_EQ(santa(0).stepCountdown, 5 - frame % 6) << "frame " << frame;
  }
  EXPECT_EQ(g.records.score, 8);
}

TEST_F(SantaLineTest, OnlySanta0sCountdownMatters) {
  // These values never reach the step timing: 18 frames still make one cycle worth 5 points, and
  // these countdowns are left untouched.
  for (int32_t i = 1; i < game::SantaCount; ++i) santa(i).stepCountdown = 77 + i;
  for (int32_t frame = 1; frame <= 18; ++frame) frameAway();
  EXPECT_EQ(g.records.score, 5);
  for (int32_t i = 1; i < game::SantaCount; ++i) EXPECT_EQ(santa(i).stepCountdown, 77 + i);
}

// A single frame loses both Santas and plays the lost sound twice.
TEST_F(SantaLineTest, SignPostTakesTwoSantasInOneFrame) {
  g.records.groundObstacle = game::RowSignPost;
  row(game::RowSignPost).x = 242;  // moved to 240: spans the gap between Santas 1 and 0
  frameAway();
  EXPECT_EQ(santa(0).frame, game::LostFrame);
  EXPECT_EQ(santa(1).frame, game::LostFrame);
  EXPECT_EQ(santa(2).frame, 0);
  EXPECT_EQ(g.records.santasLeft, 3);
  EXPECT_EQ(platform::soundPlayCount(media::SoundLost), 2);
  EXPECT_EQ(g.records.gameState, game::Title) << "the state is the shell's until the last Santa";
}

TEST_F(SantaLineTest, JumpingSantaIsSafeFromTheGroundEvenJustAboveIt) {
  // Takes off in the very frame the log reaches it.
  row(game::RowLog).x = 300;
  // The cursor lies in Santa 0's box, so it jumps in the same frame the log (300, moved to 298)
  // reaches its columns, and it is not lost.
  play::gameplayFrame(290, 290);
  EXPECT_EQ(santa(0).frame, 0);
  EXPECT_EQ(santa(0).airborne, 1);
  // Four pixels above the ground on the way down, the log right under it.
  SetUp();
  santa(0).y = 256;
  santa(0).airborne = 1;
  santa(0).verticalSpeed = 7.5f;
  row(game::RowLog).x = 290;
  frameAway();
  EXPECT_EQ(santa(0).frame, 0);
  EXPECT_EQ(g.records.santasLeft, 5);
}

// A walking Santa whose columns hold the moved log is lost, and santasLeft drops from 5 to 4.
TEST_F(SantaLineTest, WalkingSantaMeetingTheLogIsLost) {
  row(game::RowLog).x = 300;  // moved to 298, inside Santa 0's columns
  frameAway();
  EXPECT_EQ(santa(0).frame, game::LostFrame);
  EXPECT_EQ(g.records.santasLeft, 4);
  EXPECT_EQ(platform::soundPlayCount(media::SoundLost), 1);
}

TEST_F(SantaLineTest, CollisionsSeeTheObstaclesAlreadyMovedThisFrame) {
  // With speed 2 the log is moved to 309 before the collision test. If the test used 311, Santa 0
  // would survive.
  row(game::RowLog).x = 311;  // drawn at 311, clear of Santa 0; tested at 309, touching it
  frameAway();
  EXPECT_EQ(santa(0).frame, game::LostFrame);
  EXPECT_EQ(row(game::RowLog).x, 309);
}

TEST_F(SantaLineTest, InsectTakesJumpingSantasAndFliesOn) {
  // Both Santas are placed at y 100 with zero speed, inside the insect's reach at y 110.
  for (int32_t i : {0, 1}) {
    santa(i).y = 100;
    santa(i).airborne = 1;
    santa(i).verticalSpeed = 0.0f;
  }
  row(game::RowInsect).x = 251;  // moved to 249: x 249..280 touches both
  row(game::RowInsect).y = 110;
  frameAway();
  EXPECT_EQ(santa(0).frame, game::LostFrame);
  EXPECT_EQ(santa(1).frame, game::LostFrame);
  EXPECT_EQ(g.records.santasLeft, 3);
  EXPECT_EQ(platform::soundPlayCount(media::SoundLost), 2);
  // The insect carries on at its moved x instead of being placed again after a hit.
  EXPECT_EQ(row(game::RowInsect).x, 249);
}

TEST_F(SantaLineTest, WalkingSantasNeverMeetTheInsectOrThePresent) {
  // Santas at ground height, y 260, never reach the insect or the present at y 150: nothing is
  // lost and no points are given.
  row(game::RowInsect) = {media::SpriteInsect, 282, 150};  // lowest the insect flies
  row(game::RowPresent) = {media::SpritePresent, 222, 150};
  frameAway();
  EXPECT_EQ(g.records.santasLeft, 5);
  EXPECT_EQ(g.records.score, 0);
}

// The present gives 500 only once: 1600 becomes 2100, even though two Santas overlap it. It is
// then moved to x 2000..5000 and y 50..150.
TEST_F(SantaLineTest, PresentGivesFiveHundredOnceAndLeavesForFarAway) {
  // Both Santas 0 and 1 reach into the present, but the first one takes it.
  for (int32_t i : {0, 1}) {
    santa(i).y = 100;
    santa(i).airborne = 1;
  }
  row(game::RowPresent) = {media::SpritePresent, 251, 110};  // moved to 249
  g.records.score = 1600;
  frameAway();
  EXPECT_EQ(g.records.score, 2100);
  EXPECT_EQ(platform::soundPlayCount(media::SoundPresent), 1);
  EXPECT_EQ(platform::soundPlayCount(media::SoundLost), 0);
  EXPECT_EQ(santa(0).frame, 0);
  EXPECT_EQ(santa(1).frame, 0);
  EXPECT_GE(row(game::RowPresent).x, 2000);
  EXPECT_LE(row(game::RowPresent).x, 5000);
  EXPECT_GE(row(game::RowPresent).y, 50);
  EXPECT_LE(row(game::RowPresent).y, 150);
  // The speed follows the score in the same frame, and moves things from the next.
  EXPECT_EQ(g.records.scrollSpeed, 3);
  EXPECT_EQ(row(game::RowSnowFirst).x, -1);
  frameAway();
  EXPECT_EQ(row(game::RowSnowFirst).x, -4);
}

}  // namespace
