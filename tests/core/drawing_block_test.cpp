/*
 * Checks the drawing-block rules: beginDrawing opens a block on one target, fillBox draws only
 * while a block is open, and endDrawing closes it. While a sprite's block is open, spriteTarget
 * gives NoTarget for every sprite, but the screen stays available. While the screen is held,
 * screenTarget gives NoTarget until the block ends. Opening a new block, or failing to open one,
 * first ends the block that was open.
 */
#include <gtest/gtest.h>

#include "tests/support/screen_fixture.h"

namespace {

using namespace platform;

class DrawingBlockTest : public ScreenTest {};

TEST_F(DrawingBlockTest, FillBoxOnScreenCoversExactRectangle) {
  ASSERT_NE(beginDrawing(screenTarget()), 0);
  fillBox(10, 20, 3, 2, rgb(1, 2, 3));
  // Only x 0..2 of rows 398..399 fall on the screen, as the checks at (2, 399) and (3, 399) show.
  fillBox(-5, 398, 8, 10, rgb(4, 5, 6));  // clipped at the left and bottom
  endDrawing();
  EXPECT_EQ(pixel(10, 20), xrgb(1, 2, 3));
  EXPECT_EQ(pixel(12, 21), xrgb(1, 2, 3));
  EXPECT_EQ(pixel(13, 21), 0u);
  EXPECT_EQ(pixel(12, 22), 0u);
  EXPECT_EQ(pixel(9, 20), 0u);
  EXPECT_EQ(pixel(0, 398), xrgb(4, 5, 6));
  EXPECT_EQ(pixel(2, 399), xrgb(4, 5, 6));
  EXPECT_EQ(pixel(3, 399), 0u);
}

TEST_F(DrawingBlockTest, FillIntoSpriteShowsOnceBlockEnds) {
  ASSERT_NE(newSprite(17, 8, 8, 0), 0);
  ASSERT_NE(beginDrawing(spriteTarget(17)), 0);
  fillBox(0, 0, 8, 8, rgb(5, 5, 5));
  endDrawing();
  blit(17, 100, 100);
  EXPECT_EQ(pixel(100, 100), xrgb(5, 5, 5));
  EXPECT_EQ(pixel(107, 107), xrgb(5, 5, 5));
  EXPECT_EQ(pixel(108, 107), 0u);
}

TEST_F(DrawingBlockTest, HeldSpriteTargetGivesNoSecondTarget) {
  ASSERT_NE(newSprite(1, 4, 4, 0), 0);
  ASSERT_NE(newSprite(2, 4, 4, 0), 0);
  ASSERT_NE(beginDrawing(spriteTarget(1)), 0);
  // While sprite 1's block is open, no sprite target is handed out, not even sprite 1's own.
  EXPECT_EQ(spriteTarget(2), NoTarget);
  EXPECT_EQ(spriteTarget(1), NoTarget);
  EXPECT_NE(screenTarget(), NoTarget) << "a sprite's block does not hold the back buffer";
  // The failed target opens nothing, and the earlier block has been ended.
  EXPECT_EQ(beginDrawing(spriteTarget(2)), 0);
  fillBox(0, 0, 4, 4, rgb(9, 9, 9));
  blit(1, 0, 0);
  blit(2, 4, 0);
  // Both sprites stay black, so the fill after the failed begin went nowhere.
  EXPECT_EQ(pixel(0, 0), 0u);
  EXPECT_EQ(pixel(4, 0), 0u);
  EXPECT_NE(spriteTarget(2), NoTarget) << "given back once no block holds it";
}

TEST_F(DrawingBlockTest, HeldScreenTargetRules) {
  ASSERT_NE(newSprite(1, 4, 4, 0), 0);
  ASSERT_NE(beginDrawing(screenTarget()), 0);
  EXPECT_EQ(screenTarget(), NoTarget);
  EXPECT_NE(spriteTarget(1), NoTarget) << "a held screen target does not count";
  // Releasing the screen target ends its block, so the fill that follows draws nothing.
  releaseScreenTarget();
  EXPECT_NE(screenTarget(), NoTarget);
  fillBox(0, 0, 4, 4, rgb(9, 9, 9));  // the block was ended
  EXPECT_EQ(pixel(0, 0), 0u);
}

TEST_F(DrawingBlockTest, BeginEndsTheOpenBlockFirst) {
  ASSERT_NE(newSprite(1, 4, 4, 0), 0);
  const DrawTarget screen = screenTarget();
  ASSERT_NE(beginDrawing(screen), 0);
  const DrawTarget sprite = spriteTarget(1);
  ASSERT_NE(beginDrawing(sprite), 0);
  fillBox(0, 0, 1, 1, rgb(8, 8, 8));
  EXPECT_EQ(pixel(0, 0), 0u) << "the fill went to the sprite, not the screen";
  EXPECT_NE(screenTarget(), NoTarget) << "the screen's block was ended";
  endDrawing();
  blit(1, 10, 10);
  EXPECT_EQ(pixel(10, 10), xrgb(8, 8, 8));
}

TEST_F(DrawingBlockTest, NoBlockNoDrawing) {
  fillBox(0, 0, 10, 10, rgb(9, 9, 9));
  EXPECT_EQ(pixel(0, 0), 0u);
  EXPECT_EQ(beginDrawing(NoTarget), 0);
  // A value that was never handed out as a target is refused.
  EXPECT_EQ(beginDrawing(12345), 0) << "a target of an empty number";
  fillBox(0, 0, 10, 10, rgb(9, 9, 9));
  EXPECT_EQ(pixel(0, 0), 0u);
  EXPECT_EQ(spriteTarget(3), NoTarget);
  setScreenActive(false);
  // With the screen inactive, screenTarget gives NoTarget.
  EXPECT_EQ(screenTarget(), NoTarget) << "no back buffer before the screen opens";
}

}  // namespace
