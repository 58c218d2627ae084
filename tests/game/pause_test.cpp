// Pausing the real main loop: nothing of the game moves while paused, a
// "Paused" line shows, and on resuming the game goes on exactly as if it had
// never stopped.
#include <gtest/gtest.h>

#include <vector>

#include "game/desktop.h"
#include "game/shell.h"
#include "game/watch.h"
#include "model/records.h"
#include "platform/core/screen.h"
#include "platform/platform.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace game;

std::vector<uint32_t> frame() {
  const uint32_t* p = platform::framePixels();
  return {p, p + platform::ScreenWidth * platform::ScreenHeight};
}

class Pause : public yule_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    desktop::reset();
    resetReplays();
  }
  void TearDown() override {
    if (desktop::paused()) desktop::togglePause();
    GameFixture::TearDown();
  }

  // The game from its start-up values, `passes` passes of the main loop, in
  // the state given, with the pause pressed before the pass numbered
  // `pauseAt` for `pausedPasses` passes.
  static void play(GameState state, int passes, int pauseAt, int pausedPasses) {
    g.records.gameState = state;
    for (int pass = 0; pass < passes; ++pass) {
      if (pass == pauseAt) {
        desktop::togglePause();
        for (int i = 0; i < pausedPasses; ++i) runPass();
        desktop::togglePause();
      }
      runPass();
    }
  }
};

TEST_F(Pause, NothingMovesWhilePausedAndAPausedLineShows) {
  g.records.gameState = Playing;
  for (int pass = 0; pass < 30; ++pass) runPass();
  const Globals before = g;
  const std::vector<uint32_t> frozen = frame();
  desktop::togglePause();
  EXPECT_TRUE(desktop::paused());
  const std::vector<uint32_t> shown = frame();
  for (int pass = 0; pass < 50; ++pass) runPass();
  EXPECT_EQ(g.records, before.records);
  EXPECT_EQ(g.logoMotion, before.logoMotion);
  EXPECT_EQ(g.tickerFrames, before.tickerFrames);
  EXPECT_EQ(frame(), shown);  // the same paused picture all along
  // The frame is dimmed and carries a bright line in the middle.
  int32_t darker = 0, bright = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    darker += yule_test::maxChannel(shown[i]) < yule_test::maxChannel(frozen[i]);
    const size_t y = i / platform::ScreenWidth;
    bright += y > 160 && y < 240 && yule_test::maxChannel(shown[i]) > 240;
  }
  EXPECT_GT(darker, int32_t(shown.size()) / 2);
  EXPECT_GT(bright, 300);
  desktop::togglePause();
  EXPECT_FALSE(desktop::paused());
  EXPECT_EQ(frame(), frozen);  // nothing of the line is left in the back buffer
}

TEST_F(Pause, AfterResumingEveryFrameIsTheOneAnUnpausedGameDraws) {
  for (GameState state : {Title, Playing}) {
    seed(yule_test::TestSeed);
    g = Globals{};
    setFirstStartupValues();
    setRemainingStartupValues();
    game::makeFonts();
    play(state, 120, -1, 0);
    const std::vector<uint32_t> unpaused = frame();
    const GameRecords records = g.records;

    seed(yule_test::TestSeed);
    g = Globals{};
    setFirstStartupValues();
    setRemainingStartupValues();
    game::makeFonts();
    play(state, 120, 47, 25);
    EXPECT_EQ(g.records, records) << "state " << state;
    EXPECT_TRUE(frame() == unpaused) << "state " << state;
  }
}

}  // namespace
