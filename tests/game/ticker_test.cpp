/*
 * Drives the title's ticker frame by frame and checks where, when and in what colour each line
 * appears. Each line waits 50 frames with nothing lit, then shows right-aligned for 100, so one
 * line takes 150 frames and all 17 take 2550. g.tickerLine and g.tickerFrames hold that position
 * and can be set directly to start anywhere. Drawing checks read the lit pixels back with litBox
 * and compare them with widths measured in the game's small font.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "screens/ticker.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace yule_test;
using game::g;

// The text ends just left of x = 635, and its top sits in the 24-pixel cell that starts at y =
// 220.
constexpr int32_t RightEdge = 635;
constexpr int32_t Top = 220;
constexpr int32_t CellHeight = 24;

class TickerTest : public GameFixture {
 protected:
  // Measures the way the game draws, so it opens and closes a drawing pass on the screen target
  // around the query.
  static int32_t widthInSmallFont(const std::string& text) {
    platform::beginDrawing(platform::screenTarget());
    platform::setDrawingFont(g.smallFont);
    const int32_t width = platform::textWidth(text);
    platform::endDrawing();
    return width;
  }

  // Runs the next ticker frame over a black screen: what it lit in the
  // ticker's band (the whole screen is checked line by line above).
  static LitBox nextFrame() {
    constexpr int32_t BandTop = Top - 10, BandBottom = Top + CellHeight + 10;
    uint32_t* pixels = platform::framePixels();
    // Rows are ScreenWidth pixels wide, so this blacks rows 210 through 253 and leaves the rest of
    // the frame as earlier frames left it.
    std::fill(pixels + BandTop * platform::ScreenWidth, pixels + BandBottom * platform::ScreenWidth,
              0u);
    screens::tickerFrame();
    return litBox(0, BandTop, platform::ScreenWidth, BandBottom);
  }

  // Whether the lit pixels are the line's text, right-aligned at 635.
  static bool showsLine(const LitBox& box, int32_t line) {
    // Allows up to 3 pixels of unlit space at the start of the text; the right end only has to
    // stay left of 635.
    const int32_t left = RightEdge - widthInSmallFont(screens::tickerLines[line]);
    return !box.empty() && box.left >= left && box.left <= left + 3 && box.right < RightEdge &&
           box.top >= Top && box.bottom < Top + CellHeight;
  }
};

TEST_F(TickerTest, EveryLineEndsAt635AndStartsAt220InLightGrey) {
  for (int32_t line = 0; line < 17; ++line) {
    g.tickerLine = line;
    // One below the first visible count, so the single frame run here draws the line.
    g.tickerFrames = 50;
    platform::clearFrame(0, 0, 0);
    screens::tickerFrame();
    const int32_t width = widthInSmallFont(screens::tickerLines[line]);
    const LitBox box = litBox(0, 0, platform::ScreenWidth, platform::ScreenHeight);
    ASSERT_FALSE(box.empty()) << "line " << line;
    EXPECT_GE(box.left, RightEdge - width) << "line " << line;
    EXPECT_LE(box.left, RightEdge - width + 3) << "line " << line;
    EXPECT_LT(box.right, RightEdge) << "line " << line;
    EXPECT_GE(box.right, RightEdge - 4) << "line " << line;
    EXPECT_GE(box.top, Top) << "line " << line;
    EXPECT_LE(box.top, Top + 6) << "line " << line;
    EXPECT_LT(box.bottom, Top + CellHeight) << "line " << line;
    EXPECT_EQ(box.brightest, 0xF4F4F4u) << "line " << line;
  }
}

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
      {1, 50, -1},   {51, 150, 0},     {151, 200, -1},   {201, 300, 1},    {301, 350, -1},
      {351, 450, 2}, {2401, 2450, -1}, {2451, 2550, 16}, {2551, 2600, -1}, {2601, 2700, 0},
  };
  int32_t frame = 0;
  for (const Span& span : table) {
    // Runs any frames between spans, such as 451 to 2400, without checking them.
    for (; frame + 1 < span.firstFrame; ++frame) screens::tickerFrame();
    while (frame + 1 <= span.lastFrame) {
      ++frame;
      const LitBox box = nextFrame();
      if (span.line < 0)
        ASSERT_TRUE(box.empty()) << "frame " << frame;
      else
        ASSERT_TRUE(showsLine(box, span.line)) << "frame " << frame << " line " << span.line;
    }
  }
}

TEST_F(TickerTest, CountsRestartAfterTheLastLineOfTheCycle) {
  // 2549 frames is 16 full lines of 150 plus 149 into the last line.
  for (int32_t frame = 1; frame <= 2549; ++frame) screens::tickerFrame();
  EXPECT_EQ(g.tickerLine, 16);
  EXPECT_EQ(g.tickerFrames, 149);
  screens::tickerFrame();
  EXPECT_EQ(g.tickerLine, 0);
  EXPECT_EQ(g.tickerFrames, 0);
}

TEST_F(TickerTest, ResumesWhereTheStartClickLeftIt) {
  g.tickerLine = 5;
  g.tickerFrames = 120;
  // The count after each frame. At 150 the line is drawn once more and then the counters move on,
  // so the counters are checked only below 150.
  for (int32_t count = 121; count <= 150; ++count) {
    const LitBox box = nextFrame();
    ASSERT_TRUE(showsLine(box, 5)) << "count " << count;
    if (count < 150) {
      ASSERT_EQ(g.tickerLine, 5);
      ASSERT_EQ(g.tickerFrames, count);
    }
  }
  EXPECT_EQ(g.tickerLine, 6);
  EXPECT_EQ(g.tickerFrames, 0);
  EXPECT_TRUE(nextFrame().empty()) << "line 6 waits its own 50 frames";
}

}  // namespace
