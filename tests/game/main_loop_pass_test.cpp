#include <gtest/gtest.h>

#include "game/shell.h"
#include "game/watch.h"
#include "model/records.h"
#include "platform/core/screen.h"
#include "platform/platform.h"

namespace {

using namespace game;

// One pass of the real main loop on the real platform, with no window: the
// screen is switched on by hand, nothing is presented and no cap is waited.
class MainLoopPass : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::resetSprites();
    platform::setScreenActive(true);
    g = Globals{};
    setFirstStartupValues();
    setRemainingStartupValues();
    resetReplays();
  }
  void TearDown() override { platform::setScreenActive(false); }
};

TEST_F(MainLoopPass, TitlePassRunsTheTitleAndTheTicker) {
  runPass();
  EXPECT_EQ(g.logoMotion.intensity, 11);  // titleFrame moved the large Santa
  EXPECT_EQ(g.tickerFrames, 1);           // tickerFrame counted a frame
  EXPECT_EQ(g.records.gameState, Title);  // no window, no button: no start
  EXPECT_EQ(g.leftButton, 0);             // but the button was read
  EXPECT_EQ(g.quitRequested, 0);
}

TEST_F(MainLoopPass, StartFadePassRunsTheTitleAloneAndNotTheTicker) {
  g.records.gameState = StartFade;
  g.leftButton = 77;
  runPass();
  EXPECT_EQ(g.logoMotion.intensity, 11);
  EXPECT_EQ(g.records.fadeLevel, 5);
  EXPECT_EQ(g.tickerFrames, 0);
  EXPECT_EQ(g.leftButton, 77);  // no click test outside Title
}

TEST_F(MainLoopPass, TheStateIsReadOnceAtTheStartOfThePass) {
  // The last start-fade frame turns the state into Playing; the gameplay
  // frame must wait for the next pass.
  g.records.gameState = StartFade;
  g.records.fadeLevel = 250;
  const SceneTable before = g.records.sceneTable;
  runPass();
  EXPECT_EQ(g.records.gameState, Playing);
  EXPECT_EQ(g.records.sceneTable, before);
  runPass();
  EXPECT_NE(g.records.sceneTable[RowSnowFirst].x, before[RowSnowFirst].x);
  EXPECT_EQ(g.logoMotion.intensity, 11);  // the title no longer runs
}

TEST_F(MainLoopPass, GameStatesRunTheGameplayFrameWithTheCursorSample) {
  for (GameState state : {Playing, GameOverFade}) {
    SetUp();
    g.records.gameState = state;
    const int32_t snowX = g.records.sceneTable[RowSnowFirst].x;
    runPass();
    EXPECT_EQ(g.records.sceneTable[RowSnowFirst].x, snowX - 2) << state;
    EXPECT_EQ(g.logoMotion.intensity, 10) << state;
    EXPECT_EQ(g.tickerFrames, 0) << state;
  }
}

TEST_F(MainLoopPass, NoFrameRunsWhileTheScreenIsInactive) {
  platform::setScreenActive(false);
  for (GameState state : {Title, StartFade, Playing, GameOverFade}) {
    g.records.gameState = state;
    runPass();
    EXPECT_EQ(g.records.gameState, state);
  }
  g.records.gameState = Title;
  EXPECT_EQ(g.logoMotion, startLogoMotion());
  EXPECT_EQ(g.records, startGameRecords());
  EXPECT_EQ(g.tickerFrames, 0);
}

}  // namespace
