#include <gtest/gtest.h>

#include <string>

#include "game_fixture.h"
#include "screens/ticker.h"

namespace {

using namespace yule_test;
using game::g;

class TickerTest : public GameFixture {
 protected:
  // The line index on screen in the next ticker frame, or -1 for none; the
  // state is advanced by that frame.
  static int32_t lineShownByNextFrame() {
    // The line is read before the frame, because the frame that ends a line moves tickerLine on.
    // The frame counts as shown if its count afterwards is above 50 or has wrapped to 0; the 150th
    // frame wraps to 0 and still showed the old line.
    const int32_t line = g.tickerLine;
    screens::tickerFrame();
    const bool shown = g.tickerFrames > 50 || g.tickerFrames == 0;
    return shown ? line : -1;
  }
};

TEST_F(TickerTest, TextsAreTheGamesOwnInOrder) {
  EXPECT_STREQ(screens::tickerLines[0], "Instructions");
  EXPECT_STREQ(screens::tickerLines[2], "Press On Santas Head To Start");
  EXPECT_STREQ(screens::tickerLines[13], "Quarzel, Brisko, Feldrun and Mirrow");
  for (int32_t i = 14; i <= 16; ++i)
    EXPECT_STREQ(screens::tickerLines[i], "Merry X-Mas And A Happy New Year");
}

TEST_F(TickerTest, EachLineWaitsFiftyFramesThenShowsForAHundred) {
  struct Span {
    int32_t firstFrame;
    int32_t lastFrame;
    int32_t line;  // -1: nothing shown
  };
  const Span table[] = {
      {1, 50, -1},   {51, 150, 0},  {151, 200, -1}, {201, 300, 1},
      {301, 350, -1}, {351, 450, 2}, {2401, 2450, -1}, {2451, 2550, 16},
      {2551, 2600, -1}, {2601, 2700, 0},
  };
  // frame counts the frames already run. Frames before a span's first frame are run unchecked, so
  // for the span starting at 2401 the loop runs up to frame 2400.
  int32_t frame = 0;
  for (const Span& span : table) {
    while (frame + 1 < span.firstFrame) {
      lineShownByNextFrame();
      ++frame;
    }
    for (; frame + 1 <= span.lastFrame;) {
      ++frame;
      ASSERT_EQ(lineShownByNextFrame(), span.line) << "frame " << frame;
    }
  }
}

TEST_F(TickerTest, CountsRestartAfterTheLastLineOfTheCycle) {
  for (int32_t frame = 1; frame <= 2549; ++frame) screens::tickerFrame();
  EXPECT_EQ(g.tickerLine, 16);
  EXPECT_EQ(g.tickerFrames, 149);
  screens::tickerFrame();
  EXPECT_EQ(g.tickerLine, 0);
  EXPECT_EQ(g.tickerFrames, 0);
}

// State set partway through a line, as the start click leaves it, keeps counting from there
// instead of restarting the line.
TEST_F(TickerTest, ResumesWhereTheStartClickLeftIt) {
  g.tickerLine = 5;
  g.tickerFrames = 120;
  for (int32_t count = 121; count <= 149; ++count) {
    screens::tickerFrame();
    ASSERT_EQ(g.tickerLine, 5);
    ASSERT_EQ(g.tickerFrames, count);
  }
  screens::tickerFrame();  // the 30th frame, count 150: still line 5 on screen
  EXPECT_EQ(g.tickerLine, 6);
  EXPECT_EQ(g.tickerFrames, 0);
}

}  // namespace
