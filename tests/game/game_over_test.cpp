/*
 * Tests the end of a game: the score line and the Game Over text drawn under the snow, the scroll
 * speed derived from the score, and the fade that follows the loss of the last Santa until the
 * records are reset and the music starts again. Each test drives `play::gameplayFrame` on the
 * shared records `g.records` and checks them, or the composed picture through `litBox`, after the
 * frame. `playGameWithStillCursor` plays a whole game from the start fade and keeps each frame's
 * records, so that a second seeded game can be compared with the first frame by frame.
 * `playerCursor` stands in for a player in a long run that checks the rules on every frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "play/gameplay.h"
#include "screens/ticker.h"
#include "screens/title.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace yule_test;
using game::g;

class GameOverTest : public GameFixture {
 protected:
  // Measures with the big font on the screen target, so the expected right edge of the score line
  // follows the font rather than a fixed number.
  static int32_t widthInBigFont(const std::string& text) {
    platform::beginDrawing(platform::screenTarget());
    platform::setDrawingFont(g.bigFont);
    const int32_t width = platform::textWidth(text);
    platform::endDrawing();
    return width;
  }
  // Below the snow nothing but the text is drawn.
  static LitBox scoreArea(int32_t fromX = 0) { return litBox(fromX, 318, 640, 400); }
};

// `SetUp()` is called again for each score so that the second case starts from fresh records and
// not from the first case's frame.
TEST_F(GameOverTest, ScoreLineShowsInWhiteAtTenThreeHundredThirtyFive) {
  for (const int32_t score : {0, 1234567}) {
    SetUp();
    g.records.score = score;
    play::gameplayFrame(0, 0);
    const int32_t width = widthInBigFont("Score: " + platform::decimalText(score));
    const LitBox box = scoreArea();
    ASSERT_FALSE(box.empty()) << "score " << score;
    EXPECT_GE(box.left, 10);
    EXPECT_LE(box.left, 16);
    EXPECT_GE(box.top, 335);
    EXPECT_LE(box.top, 345);
    EXPECT_LT(box.bottom, 335 + 48);
    // The box must end within the measured width and no more than 6 pixels short of it; a line
    // split or cut short would fail the lower bound.
    EXPECT_LT(box.right, 10 + width);
    EXPECT_GE(box.right, 10 + width - 6) << "the whole line in one piece, score " << score;
    EXPECT_EQ(box.brightest, 0xFFFFFFu);
  }
}

// Each speed is score / 2000 + 2 in integers: 3999 gives 1 + 2 = 3, and 123456 gives 61 + 2 = 63.
TEST_F(GameOverTest, ScrollSpeedRisesEveryTwoThousandPoints) {
  const std::array<std::array<int32_t, 2>, 7> cases = {
      {{0, 2}, {1999, 2}, {2000, 3}, {3999, 3}, {4000, 4}, {5999, 4}, {123456, 63}}};
  for (const auto& [score, speed] : cases) {
    SetUp();
    g.records.score = score;
    play::gameplayFrame(0, 0);
    EXPECT_EQ(g.records.scrollSpeed, speed) << "score " << score;
    // Checks that the first snow row still reads x -1 after the frame in which the speed changes.
    EXPECT_EQ(row(game::RowSnowFirst).x, -1) << "the new speed moves nothing this frame";
  }
}

TEST_F(GameOverTest, LastSantaLostStartsTheFadeInTheSameFrame) {
  // Santa 0 is the only one left standing; the log row placed at x 300 is expected to take it in
  // this single frame.
  for (int32_t i = 1; i < game::SantaCount; ++i) santa(i).frame = game::LostFrame;
  g.records.santasLeft = 1;
  g.records.gameState = game::Playing;
  row(game::RowLog).x = 300;
  play::gameplayFrame(0, 0);
  EXPECT_EQ(g.records.santasLeft, 0);
  EXPECT_EQ(g.records.gameState, game::GameOverFade);
  // The fade starts at level 1 in the very frame the last Santa is lost, not in the one after.
  EXPECT_EQ(g.records.fadeLevel, 1);
}

TEST_F(GameOverTest, NoSantaLeftEndsTheGameEvenWithoutAnyLoss) {
  for (game::Santa& s : g.records.santaLine) s.frame = game::LostFrame;
  g.records.santasLeft = 0;
  g.records.gameState = game::Playing;
  play::gameplayFrame(0, 0);
  EXPECT_EQ(g.records.gameState, game::GameOverFade);
  EXPECT_EQ(g.records.fadeLevel, 1);
  // The Game Over text is looked for right of x 300, where the score line does not reach, and must
  // start between x 320 and 326.
  const LitBox gameOver = scoreArea(300);
  ASSERT_FALSE(gameOver.empty());
  EXPECT_GE(gameOver.left, 320);
  EXPECT_LE(gameOver.left, 326);
}

TEST_F(GameOverTest, FadeRunsTwoHundredFiftyOneFramesThenResetsTheGameRecords) {
  for (game::Santa& s : g.records.santaLine) {
    s.frame = game::LostFrame;
    s.y = 17;
    s.verticalSpeed = 3.5f;
    s.airborne = 1;
    s.stepCountdown = 2;
  }
  g.records.santasLeft = 0;
  g.records.score = 4321;
  g.records.scrollSpeed = 4;
  g.records.groundObstacle = 2;
  g.records.gameState = game::GameOverFade;
  g.musicVolume = 9;
  const game::LogoMotion logo{123, 371, 0, 17, 1};
  g.logoMotion = logo;
  g.tickerLine = 5;
  g.tickerFrames = 120;
  // `loadSoundtrack()` leaves the module stopped, so the later `modulePlaying()` checks show that
  // only the reset frame starts it.
  ASSERT_TRUE(loadSoundtrack());  // stopped, as the start fade left it
  platform::setModuleVolume(9);
  platform::setScreenActive(false);  // the records alone
  // Each of these 250 frames raises the fade level by one and keeps the game state, the score and
  // the silence.
  for (int32_t level = 1; level <= 250; ++level) {
    play::gameplayFrame(0, 0);
    ASSERT_EQ(g.records.fadeLevel, level);
    ASSERT_EQ(g.records.gameState, game::GameOverFade);
    ASSERT_EQ(g.records.score, 4321);
    ASSERT_FALSE(platform::modulePlaying());
  }
  play::gameplayFrame(0, 0);
  EXPECT_EQ(g.records, game::startGameRecords());
  EXPECT_TRUE(platform::modulePlaying());
  // The module step after the reset is 60 * 64 / 100 in integers, which is 38.
  EXPECT_EQ(platform::moduleStep(), 60 * 64 / 100);
  // The logo, ticker and music volume lie outside `g.records`, so the reset must leave them as
  // they were set above.
  EXPECT_EQ(g.logoMotion, logo);
  EXPECT_EQ(g.tickerLine, 5);
  EXPECT_EQ(g.tickerFrames, 120);
  EXPECT_EQ(g.musicVolume, 9);
}

// The shell's part of a game, as the main loop runs it: the title frames of
// the start fade, then gameplay frames until the title is back.
struct GameTrace {
  // One copy of the records per gameplay frame; entry i holds frame i + 1.
  std::vector<game::GameRecords> frames;
  // 1-based gameplay frame in which the state went from Playing to GameOverFade, or 0 if it never
  // did.
  int32_t lastSantaLostAt = 0;
  LitBox gameOverText;                 // right of the score, in the frame the last Santa is lost
  std::vector<int32_t> overlayLevels;  // fade frames whose sky shows the overlay at fadeLevel
  uint32_t brightestAtEnd = 0;         // anywhere on the screen after the last fade frame
};

// With `drawEnd`, the picture is composed from the frame that may lose the
// last Santa on, and checked; the rest runs on the records alone.
GameTrace playGameWithStillCursor(bool drawEnd) {
  GameTrace trace;
  platform::setScreenActive(drawEnd);
  // The sky does not scroll, and nothing flies over its top right part.
  platform::blit(media::SpriteNightSky, 0, 0);
  // The sky's brightest spot in its top right part is the reference pixel; `fadedFrom` later tells
  // whether that pixel shows the overlay at a given level.
  const Spot spot = brightestSpot(320, 0, 640, 45);
  const uint32_t sky = platform::framePixel(spot.x, spot.y);
  platform::setScreenActive(false);

  g.records.gameState = game::StartFade;
  g.musicVolume = game::StartMusicVolume;
  while (g.records.gameState == game::StartFade) screens::titleFrame();
  int32_t frame = 0;
  // The cap of 20000 frames ends the loop even if the game never reaches the title.
  while (g.records.gameState != game::Title && frame < 20000) {
    ++frame;
    const game::GameState before = g.records.gameState;
    // The picture is composed only while at most one Santa is left, which is enough to see the
    // last loss and the fade.
    platform::setScreenActive(drawEnd && g.records.santasLeft <= 1);
    play::gameplayFrame(320, 100);
    trace.frames.push_back(g.records);
    const bool lastLost = before == game::Playing && g.records.gameState == game::GameOverFade;
    if (lastLost) trace.lastSantaLostAt = frame;
    if (!drawEnd) continue;
    if (lastLost) trace.gameOverText = litBox(300, 318, 640, 400);
    // The frame that returns to the title is counted as overlay level 251, after the 250 fade
    // levels.
    const int32_t level = g.records.gameState == game::Title ? 251 : g.records.fadeLevel;
    if (level > 0 && fadedFrom(platform::framePixel(spot.x, spot.y), sky, level))
      trace.overlayLevels.push_back(level);
  }
  for (int32_t y = 0; y < 400; ++y)
    for (int32_t x = 0; x < 640; ++x)
      trace.brightestAtEnd = std::max(trace.brightestAtEnd, maxChannel(platform::framePixel(x, y)));
  return trace;
}

TEST_F(GameOverTest, StillCursorLosesEverySantaAndASecondGameRepeatsTheFirst) {
  g.tickerLine = 5;
  g.tickerFrames = 120;
  const GameTrace first = playGameWithStillCursor(true);
  ASSERT_GT(first.lastSantaLostAt, 0) << "every Santa is lost";
  // With frames numbered from 1, the losing frame plus 250 more gives 251 fade frames in all.
  EXPECT_EQ(static_cast<int32_t>(first.frames.size()) - first.lastSantaLostAt, 250)
      << "251 fade frames, the one that lost the last Santa included";
  EXPECT_EQ(first.frames[first.lastSantaLostAt - 1].fadeLevel, 1);
  // The second-last frame is the last fade frame; the last one already holds the reset records.
  EXPECT_EQ(first.frames[first.frames.size() - 2].fadeLevel, 250);
  ASSERT_FALSE(first.gameOverText.empty()) << "Game Over";
  EXPECT_GE(first.gameOverText.left, 320);
  EXPECT_LE(first.gameOverText.left, 326);
  EXPECT_GE(first.gameOverText.top, 335);
  EXPECT_LE(first.gameOverText.top, 345);
  EXPECT_LE(first.brightestAtEnd, 10u) << "the overlay at 251 darkens everything, text included";
  ASSERT_EQ(first.overlayLevels.size(), 251u);
  for (int32_t level = 1; level <= 251; ++level)
    EXPECT_EQ(first.overlayLevels[size_t(level) - 1], level);
  EXPECT_EQ(g.records, game::startGameRecords());
  EXPECT_EQ(g.tickerLine, 5);
  EXPECT_EQ(g.tickerFrames, 120);
  EXPECT_EQ(g.musicVolume, 9);
  const game::LogoMotion logo = g.logoMotion;

  // Reseeding makes the second game draw the same random numbers; it runs without a picture, so
  // equal records also show that drawing does not change them.
  seed(TestSeed);
  const GameTrace second = playGameWithStillCursor(false);
  EXPECT_EQ(second.lastSantaLostAt, first.lastSantaLostAt);
  ASSERT_EQ(second.frames.size(), first.frames.size());
  for (size_t i = 0; i < first.frames.size(); ++i)
    ASSERT_EQ(second.frames[i], first.frames[i]) << "frame " << i + 1;
  // `titleFrame` moved the logo during the second start fade, so the logo differs while the
  // records repeat.
  EXPECT_NE(g.logoMotion, logo) << "the title Santa carries on across games";
}

// A player who jumps whatever comes: the obstacle about to reach a standing
// Santa first, otherwise a present coming towards the front Santa.
struct Cursor {
  int32_t x;
  int32_t y;
};

// Jumps at the first standing, grounded Santa whose span from s.x to s.x + 30 + reach overlaps the
// obstacle's from obstacle.x to obstacle.x + 51; at speed 2 the reach is 3 * 2 + 2 = 8 pixels.
// Otherwise it jumps the front Santa when a present is closer than 12 frames of scrolling, and
// else returns (0, 0).
Cursor playerCursor() {
  const game::SceneSlot& obstacle = g.records.sceneTable[g.records.groundObstacle];
  const int32_t reach = 3 * g.records.scrollSpeed + 2;
  for (const game::Santa& s : g.records.santaLine) {
    if (s.frame == game::LostFrame || s.airborne != 0) continue;
    if (obstacle.x < s.x + 30 + reach && obstacle.x + 51 > s.x) return {s.x + 10, 300};
  }
  const game::SceneSlot& present = g.records.sceneTable[game::RowPresent];
  const game::Santa& front = g.records.santaLine[0];
  const int32_t gap = present.x - (front.x + 30);
  if (front.frame != game::LostFrame && front.airborne == 0 && gap > 0 &&
      gap < 12 * g.records.scrollSpeed)
    return {front.x + 10, 300};
  return {0, 0};
}

TEST_F(GameOverTest, LongPlayKeepsTheLineAndTheSpeedConsistent) {
  platform::setScreenActive(false);  // the rules alone; no picture is composed
  // 100000 frames give the run room for several games and many obstacles; the title is restarted
  // into the start fade whenever it appears.
  constexpr int32_t Frames = 100000;
  int32_t maxSpeed = 0;
  int32_t games = 0;
  std::array<int32_t, 3> groundChoices{};
  int32_t repeatedChoice = 0;
  for (int32_t frame = 1; frame <= Frames; ++frame) {
    if (g.records.gameState == game::Title) {
      g.records.gameState = game::StartFade;
      g.musicVolume = game::StartMusicVolume;
      ++games;
    }
    if (g.records.gameState == game::StartFade) {
      screens::titleFrame();
      continue;
    }
    const game::SceneTable before = g.records.sceneTable;
    const int32_t obstacleBefore = g.records.groundObstacle;
    const Cursor cursor = playerCursor();
    play::gameplayFrame(cursor.x, cursor.y);

    int32_t standing = 0;
    for (const game::Santa& s : g.records.santaLine) {
      ASSERT_TRUE(s.frame >= -1 && s.frame <= 2) << "frame " << frame;
      if (s.frame != game::LostFrame) ++standing;
    }
    ASSERT_EQ(g.records.santasLeft, standing) << "frame " << frame;
    // The speed rule from the table test must hold on every frame of real play, not only on the
    // first frame.
    ASSERT_EQ(g.records.scrollSpeed, g.records.score / 2000 + 2) << "frame " << frame;
    maxSpeed = std::max(maxSpeed, g.records.scrollSpeed);
    if (g.records.gameState == game::Title) continue;  // the reset put every row back

    const game::SceneTable& after = g.records.sceneTable;
    // An insect that has gone past x -40 is placed again between 1500 and 2000, at least 100 from
    // the present; if it was within 100 it is pushed 220 further. With the present at 1600, a draw
    // of 1550 becomes 1770, and 1770 - 220 - 1600 = 50.
    if (before[game::RowInsect].x < -40) {
      const int32_t x = after[game::RowInsect].x;
      const int32_t presentX = before[game::RowPresent].x;
      const bool plain = x >= 1500 && x <= 2000 && std::abs(x - presentX) >= 100;
      const bool pushed = x >= 1720 && x <= 2220 && std::abs(x - 220 - presentX) < 100;
      ASSERT_TRUE(plain || pushed) << "insect at " << x << " by the present at " << presentX;
    }
    // The ground obstacle follows the same rule, between 700 and 1200 and kept clear of the
    // insect's new position; the counts show that all three rows get chosen and that a row can be
    // chosen twice in a row.
    if (before[obstacleBefore].x < -30) {
      const int32_t chosen = g.records.groundObstacle;
      const int32_t x = after[chosen].x;
      const int32_t insectX = after[game::RowInsect].x;
      const bool plain = x >= 700 && x <= 1200 && std::abs(x - insectX) >= 100;
      const bool pushed = x >= 920 && x <= 1420 && std::abs(x - 220 - insectX) < 100;
      ASSERT_TRUE(plain || pushed) << "obstacle at " << x << " by the insect at " << insectX;
      groundChoices[chosen] += 1;
      if (chosen == obstacleBefore) ++repeatedChoice;
    }
  }
  // The player plays well enough for the speed to rise and for many obstacles to pass.
  EXPECT_GE(maxSpeed, 3);
  EXPECT_GT(games, 1);
  for (int32_t count : groundChoices) EXPECT_GT(count, 0);
  EXPECT_GT(repeatedChoice, 0);
  // Records the highest speed and the number of games in the test's XML output.
  RecordProperty("maxSpeed", maxSpeed);
  RecordProperty("games", games);
}

}  // namespace
