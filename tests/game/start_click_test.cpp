#include <gtest/gtest.h>

#include "game/shell.h"
#include "model/records.h"
#include "platform/core/keyboard.h"

namespace {

using namespace game;

TEST(StartArea, HasNoLeftOrLowerBound) {
  struct Case {
    int32_t x, y;
    bool inside;
  };
  const Case cases[] = {
      {249, 201, true},
      {250, 201, false},
      {249, 200, false},
      {0, 399, true},
      {-500, 5000, true},
      {100, 100, false},
      {300, 300, false},
      // Screen pixel (249, 201) under a 1-pixel frame and 20-pixel title bar.
      {249 + 1, 201 + 20, false},
  };
  for (const Case& c : cases) EXPECT_EQ(inStartArea(c.x, c.y), c.inside) << c.x << "," << c.y;
}

// The start click over a sequence of passes, with the button read through
// the same latch the host keeps for GetAsyncKeyState.
class StartClick : public ::testing::Test {
 protected:
  void SetUp() override {
    g = Globals{};
    setFirstStartupValues();
    setRemainingStartupValues();
    g.musicVolume = 9;  // as a start fade leaves it
  }
  // One Title pass's start-click test with the cursor at (x, y): true when
  // it started the fade. The game is put back on the title for the next.
  bool pass(int32_t x, int32_t y, bool pressEvent, bool downNow) {
    if (pressEvent) latch.press();
    g.mouseX = x;
    g.mouseY = y;
    applyStartClick(latch.query(downNow));
    const bool started = g.records.gameState == StartFade;
    EXPECT_EQ(g.musicVolume, started ? 60 : 9);
    g.records.gameState = Title;
    g.musicVolume = 9;
    return started;
  }
  platform::host::ButtonLatch latch;
};

TEST_F(StartClick, OnlyAFreshPressInTheStartAreaCounts) {
  EXPECT_TRUE(pass(100, 300, true, true));  // fresh press inside
  EXPECT_EQ(g.leftButton, -32767);
  EXPECT_FALSE(pass(100, 300, false, true));  // held on
  EXPECT_FALSE(pass(100, 300, false, false));
  EXPECT_FALSE(pass(400, 100, true, true));   // fresh press outside
  EXPECT_FALSE(pass(100, 300, false, true));  // dragged in, held
  EXPECT_FALSE(pass(100, 300, false, false));
  EXPECT_FALSE(pass(100, 300, true, false));  // pressed and let go between passes
}

TEST_F(StartClick, APressMadeDuringAGameCountsOnlyIfStillHeld) {
  latch.query(false);  // the last Title test before the game
  latch.press();       // clicked during the game, then let go
  EXPECT_FALSE(pass(100, 300, false, false));
  latch.press();  // clicked during the game and still held
  EXPECT_TRUE(pass(100, 300, false, true));
}

// The shell's own test, on the real host with no window: the button reads 0,
// so nothing starts, and the value read is kept.
TEST_F(StartClick, ShellKeepsTheValueReadAndStartsNothingWithoutAPress) {
  g.mouseX = 100;
  g.mouseY = 300;
  g.leftButton = 123;
  testStartClick();
  EXPECT_EQ(g.leftButton, 0);
  EXPECT_EQ(g.records.gameState, Title);
  EXPECT_EQ(g.musicVolume, 9);
}

}  // namespace
