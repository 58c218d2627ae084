#include <gtest/gtest.h>

#include <set>

#include "tests/support/screen_fixture.h"

namespace {

using namespace platform;

constexpr uint32_t Fill = 0x00C81E3C;  // (200, 30, 60)

class BlitTest : public ScreenTest {};

// Counts back-buffer pixels of the sprite's fill and checks that they form
// exactly the expected rectangle.
void expectDrawnRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  int32_t mismatches = 0;
  for (int32_t y = 0; y < ScreenHeight; ++y)
    for (int32_t x = 0; x < ScreenWidth; ++x) {
      const bool inside = x >= left && x < right && y >= top && y < bottom;
      if ((framePixel(x, y) == Fill) != inside) ++mismatches;
    }
  EXPECT_EQ(mismatches, 0) << "expected [" << left << "," << right << ") x [" << top << ","
                           << bottom << ")";
}

struct ClipCase {
  int32_t x, y;
  int32_t left, top, right, bottom;  // visible part; empty when left >= right
};

TEST_F(BlitTest, ClipsAtEveryEdge) {
  // A 30 x 20 sprite placed across each edge and corner, and just off each.
  const ClipCase cases[] = {
      {10, 10, 10, 10, 40, 30},         // wholly inside
      {-5, 50, 0, 50, 25, 70},          // left edge
      {625, 50, 625, 50, 640, 70},      // right edge
      {100, -15, 100, 0, 130, 5},       // top edge
      {100, 390, 100, 390, 130, 400},   // bottom edge
      {-29, -19, 0, 0, 1, 1},           // one pixel at top-left
      {639, 399, 639, 399, 640, 400},   // one pixel at bottom-right
      {-30, 50, 0, 0, 0, 0},            // x = -width: nothing
      {640, 50, 0, 0, 0, 0},            // x = screen width: nothing
      {100, -20, 0, 0, 0, 0},           // y = -height: nothing
      {100, 400, 0, 0, 0, 0},           // y = screen height: nothing
      {INT32_MAX - 5, 50, 0, 0, 0, 0},  // far off, no wrap-around
      {INT32_MIN + 5, INT32_MIN, 0, 0, 0, 0},
  };
  makeFilledSprite(3, 30, 20, 0, 200, 30, 60);
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "blit at " << c.x << "," << c.y);
    clearFrame(0, 0, 0);
    blit(3, c.x, c.y);
    expectDrawnRect(c.left, c.top, c.right, c.bottom);
    clearFrame(0, 0, 0);
    blitKeyed(3, c.x, c.y);
    expectDrawnRect(c.left, c.top, c.right, c.bottom);
  }
}

TEST_F(BlitTest, CopiesPixelsInPlace) {
  // Two colours so that a shifted or mirrored copy shows.
  ASSERT_NE(newSprite(4, 4, 3, 0), 0);
  ASSERT_NE(beginDrawing(spriteTarget(4)), 0);
  fillBox(0, 0, 4, 3, rgb(1, 2, 3));
  fillBox(3, 2, 1, 1, rgb(9, 8, 7));
  endDrawing();
  blit(4, -1, 5);
  EXPECT_EQ(pixel(0, 5), xrgb(1, 2, 3));
  EXPECT_EQ(pixel(2, 7), xrgb(9, 8, 7));
  EXPECT_EQ(pixel(3, 7), 0u);
  EXPECT_EQ(pixel(1, 6), xrgb(1, 2, 3));
}

TEST_F(BlitTest, KeyedCopyLeavesOutKeyPixelsOnly) {
  clearFrame(10, 20, 30);
  ASSERT_NE(newSprite(5, 2, 1, 0), 0);  // pixel 0 black (the default key), pixel 1 set below
  ASSERT_NE(beginDrawing(spriteTarget(5)), 0);
  fillBox(1, 0, 1, 1, rgb(255, 0, 0));
  endDrawing();

  blitKeyed(5, 0, 0);
  EXPECT_EQ(pixel(0, 0), xrgb(10, 20, 30)) << "black is every new sprite's key";
  EXPECT_EQ(pixel(1, 0), xrgb(255, 0, 0));

  setColorKey(5, 255, 0, 0);
  blitKeyed(5, 0, 1);
  EXPECT_EQ(pixel(0, 1), 0u) << "black is no longer the key";
  EXPECT_EQ(pixel(1, 1), xrgb(10, 20, 30));

  blit(5, 0, 2);  // the plain copy ignores the key
  EXPECT_EQ(pixel(0, 2), 0u);
  EXPECT_EQ(pixel(1, 2), xrgb(255, 0, 0));
}

TEST_F(BlitTest, NegativeNumberSetsTheKeyOfLaterSprites) {
  clearFrame(10, 20, 30);
  makeFilledSprite(1, 1, 1, 0, 7, 7, 7);
  setColorKey(-1, 7, 7, 7);
  makeFilledSprite(2, 1, 1, 0, 7, 7, 7);
  blitKeyed(1, 0, 0);
  blitKeyed(2, 1, 0);
  EXPECT_EQ(pixel(0, 0), xrgb(7, 7, 7)) << "a sprite made earlier keeps black";
  EXPECT_EQ(pixel(1, 0), xrgb(10, 20, 30));
}

TEST_F(BlitTest, NothingDrawnForEmptyNumberOrInactiveScreen) {
  blit(9, 0, 0);
  blitKeyed(9, 0, 0);
  EXPECT_EQ(pixel(0, 0), 0u);
  makeFilledSprite(1, 4, 4, 0, 50, 60, 70);
  setScreenActive(false);
  blit(1, 0, 0);
  blitKeyed(1, 0, 0);
  clearFrame(1, 1, 1);
  setScreenActive(true);
  EXPECT_EQ(pixel(0, 0), 0u);
  EXPECT_EQ(pixel(5, 5), 0u);
}

TEST_F(BlitTest, ClearFrameFillsEveryPixel) {
  clearFrame(5, 6, 7);
  EXPECT_EQ(pixel(0, 0), xrgb(5, 6, 7));
  EXPECT_EQ(pixel(639, 399), xrgb(5, 6, 7));
  EXPECT_EQ(pixel(640, 0), 0u) << "outside the screen reads as 0";
  EXPECT_EQ(rgb(1, 2, 3), 1u + 256u * 2u + 65536u * 3u);
}

TEST_F(BlitTest, SpriteSizesAndReplacement) {
  ASSERT_NE(newSprite(6, 30, 50, 0), 0);
  EXPECT_EQ(spriteWidth(6), 30);
  EXPECT_EQ(spriteHeight(6), 50);
  ASSERT_NE(newSprite(6, 5, 40, 0), 0);
  EXPECT_EQ(spriteWidth(6), 5);
  EXPECT_EQ(spriteHeight(6), 40);
  EXPECT_EQ(newSprite(6, 0, 40, 0), 0);
  EXPECT_EQ(spriteWidth(6), 0) << "the old sprite is released before the new one is made";
  EXPECT_EQ(newSprite(7, 10, -1, 0), 0);
  EXPECT_EQ(newSprite(-3, 10, 10, 0), 0);
  EXPECT_EQ(spriteWidth(123), 0);
}

struct OverlapCase {
  int32_t xa, ya, xb, yb;
  int32_t expected;
};

TEST_F(BlitTest, OverlapUsesHalfOpenRectangles) {
  ASSERT_NE(newSprite(0, 30, 50, 0), 0);  // A: 30 x 50
  ASSERT_NE(newSprite(20, 5, 40, 0), 0);  // B: 5 x 40
  const OverlapCase cases[] = {
      {100, 100, 110, 110, 1},                                   // well inside
      {100, 100, 130, 110, 0},                                   // B touches A's right edge
      {100, 100, 129, 110, 1},                                   // one column shared
      {100, 100, 95, 110, 0},                                    // B touches A's left edge
      {100, 100, 96, 110, 1},  {100, 100, 110, 150, 0},          // B touches A's bottom edge
      {100, 100, 110, 149, 1}, {100, 100, 110, 60, 0},           // B touches A's top edge
      {100, 100, 110, 61, 1},  {100, 100, 130, 150, 0},          // corner to corner
      {100, 100, 129, 149, 1}, {-5000, -5000, -4990, -4990, 1},  // off the screen counts the same
  };
  for (const OverlapCase& c : cases) {
    EXPECT_EQ(spritesOverlap(0, c.xa, c.ya, 20, c.xb, c.yb), c.expected)
        << "A at " << c.xa << "," << c.ya << " B at " << c.xb << "," << c.yb;
    EXPECT_EQ(spritesOverlap(20, c.xb, c.yb, 0, c.xa, c.ya), c.expected) << "swapped";
  }
  EXPECT_EQ(spritesOverlap(0, 0, 0, 99, 0, 0), 0) << "an empty number overlaps nothing";
  EXPECT_EQ(spritesOverlap(99, 0, 0, 0, 0, 0), 0);
}

TEST_F(BlitTest, RandomBelowCoversZeroToNInclusive) {
  std::set<int32_t> seen;
  for (int i = 0; i < 2000; ++i) {
    const int32_t value = randomBelow(5);
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 5);
    seen.insert(value);
  }
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(randomBelow(0), 0);
  EXPECT_EQ(randomBelow(-7), 0);
  for (int i = 0; i < 100; ++i) ASSERT_GE(randomBelow(INT32_MAX), 0);
}

TEST_F(BlitTest, SeedMakesTheSequenceRepeat) {
  seedRandom(77);
  const int32_t a = randomBelow(1000000), b = randomBelow(1000000);
  seedRandom(77);
  EXPECT_EQ(randomBelow(1000000), a);
  EXPECT_EQ(randomBelow(1000000), b);
}

}  // namespace
