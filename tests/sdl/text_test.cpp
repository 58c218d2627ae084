/*
 * Draws text on the screen fixture and reads the frame back to check it. drawnBox bounds every
 * non-black pixel. Opaque drawing shows a line's cell, and transparent drawing shows its ink. The
 * tests cover cell size, the advance width against the drawn result, right alignment, pen colour,
 * bold text and sprites, the default face, calls made outside a block, and repeated drawing of the
 * same words.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "tests/support/screen_fixture.h"

namespace {

using namespace platform;

class TextTest : public ScreenTest {
 protected:
  struct Box {
    // The box starts inverted, so empty() holds until some pixel widens it.
    int32_t left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;  // inclusive
    bool empty() const { return left > right; }
    int32_t width() const { return right - left + 1; }
    int32_t height() const { return bottom - top + 1; }
  };
  // The bounding box of every pixel that is not black.
  static Box drawnBox() {
    Box b;
    for (int32_t y = 0; y < ScreenHeight; ++y)
      for (int32_t x = 0; x < ScreenWidth; ++x)
        if (pixel(x, y) != 0) {
          b.left = std::min(b.left, x);
          b.right = std::max(b.right, x);
          b.top = std::min(b.top, y);
          b.bottom = std::max(b.bottom, y);
        }
    return b;
  }
  // Opens a block on the screen with the font and pen set as the game does.
  static void beginText(Font font, int32_t mode) {
    ASSERT_NE(beginDrawing(screenTarget()), 0);
    setDrawingMode(mode);
    setDrawingFont(font);
    setPenColor(255, 255, 255);
  }
};

TEST_F(TextTest, CellIsAsTallAsAsked) {
  for (int32_t height : {48, 24}) {
    SCOPED_TRACE(height);
    const Font font = CreateFontA(height, 0, 0, 0, 0, "Verdana");
    ASSERT_NE(font, 0);
    // Opaque text fills its whole cell with the background, which shows the cell.
    clearFrame(0, 0, 0);
    beginText(font, 0);
    setPenColor(0, 0, 0);
    setTextPosition(10, 30);
    drawText("Hg");
    const int32_t width = textWidth("Hg");
    endDrawing();
    const Box cell = drawnBox();
    EXPECT_EQ(cell.top, 30);
    // The cell's height must equal the size asked for, and its width must equal textWidth.
    EXPECT_EQ(cell.height(), height);
    EXPECT_EQ(cell.left, 10);
    EXPECT_EQ(cell.width(), width);

    // The glyphs themselves lie inside the cell and fill most of its height.
    clearFrame(0, 0, 0);
    beginText(font, DrawTransparent);
    setTextPosition(10, 30);
    drawText("Hg");
    endDrawing();
    const Box ink = drawnBox();
    EXPECT_GE(ink.top, 30);
    EXPECT_LT(ink.bottom, 30 + height);
    // With integer division, 48 needs more than 33 rows of ink and 24 needs more than 16.
    EXPECT_GT(ink.height(), height * 7 / 10);
  }
}

TEST_F(TextTest, WidthMatchesWhatDrawingAdvances) {
  const Font font = CreateFontA(24, 0, 0, 0, 0, "Verdana");
  ASSERT_NE(font, 0);
  beginText(font, DrawTransparent);
  // The width is measured before any drawing, inside the open block.
  const int32_t first = textWidth("Score: ");
  EXPECT_GT(first, 40);
  setTextPosition(10, 100);
  drawText("Score: ");
  drawText("2100");
  endDrawing();
  const Box together = drawnBox();

  // The second piece drawn on its own where the first one ended lands identically.
  std::vector<uint32_t> expected(framePixels(), framePixels() + ScreenWidth * ScreenHeight);
  clearFrame(0, 0, 0);
  beginText(font, DrawTransparent);
  setTextPosition(10, 100);
  drawText("Score: ");
  // The second piece starts at the measured width. The frame can only match if drawText moves the
  // position by exactly textWidth.
  setTextPosition(10 + first, 100);
  drawText("2100");
  endDrawing();
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), framePixels()));
  EXPECT_GE(together.left, 10);
  // The ink of the first letter may start up to three pixels right of the position.
  EXPECT_LE(together.left, 13);
}

TEST_F(TextTest, RightAlignedTextEndsWhereAsked) {
  const Font font = CreateFontA(24, 0, 0, 0, 0, "Verdana");
  ASSERT_NE(font, 0);
  for (const char* line : {"Credits", "Quarzel, Brisko, Feldrun and Mirrow"}) {
    SCOPED_TRACE(line);
    clearFrame(0, 0, 0);
    beginText(font, 0);  // opaque: the cell shows where the text's extent ends
    setTextPosition(635 - textWidth(line), 220);
    drawText(line);
    endDrawing();
    EXPECT_EQ(drawnBox().right, 634);

    clearFrame(0, 0, 0);
    beginText(font, DrawTransparent);
    setPenColor(244, 244, 244);
    setTextPosition(635 - textWidth(line), 220);
    drawText(line);
    endDrawing();
    const Box ink = drawnBox();
    // The ink may stop up to four columns short of the cell's edge, but never past it.
    EXPECT_LE(ink.right, 634);
    EXPECT_GE(ink.right, 630);
  }
}

TEST_F(TextTest, GlyphsTakeThePenColourAndLeaveTheRest) {
  const Font font = CreateFontA(48, 0, 0, 0, 0, "Verdana");
  clearFrame(10, 20, 30);
  beginText(font, DrawTransparent);
  setPenColor(200, 100, 50);
  setTextPosition(100, 100);
  drawText("H");
  endDrawing();
  int32_t solid = 0, background = 0, other = 0;
  // The window checked is 40 columns by 48 rows, one 48-pixel cell from (100, 100).
  for (int32_t y = 100; y < 148; ++y)
    for (int32_t x = 100; x < 140; ++x) {
      const uint32_t p = pixel(x, y);
      if (p == xrgb(200, 100, 50))
        ++solid;
      else if (p == xrgb(10, 20, 30))
        ++background;
      else
        ++other;
    }
  EXPECT_GT(solid, 100) << "the stems of H are fully covered";
  EXPECT_GT(background, solid) << "transparent: the cell keeps what was under it";
  // The cell's top-left corner keeps the background colour.
  EXPECT_EQ(pixel(100, 100), xrgb(10, 20, 30));
}

TEST_F(TextTest, BoldIsWiderAndTextWorksInSprites) {
  const Font normal = CreateFontA(24, 0, 0, 0, 0, "Verdana");
  const Font bold = CreateFontA(24, 700, 0, 0, 0, "Verdana");
  ASSERT_NE(bold, 0);
  ASSERT_NE(newSprite(3, 200, 40, 0), 0);
  ASSERT_NE(beginDrawing(spriteTarget(3)), 0);
  setDrawingFont(normal);
  const int32_t normalWidth = textWidth("Merry X-Mas");
  setDrawingFont(bold);
  EXPECT_GT(textWidth("Merry X-Mas"), normalWidth);
  setDrawingMode(DrawTransparent);
  setPenColor(255, 255, 255);
  // The text goes into sprite 3, so the screen stays black until the blit.
  drawText("Torvik!");  // from the block's starting position, (0, 0)
  endDrawing();
  EXPECT_EQ(drawnBox().empty(), true) << "nothing drawn on the screen";
  blit(3, 0, 0);
  const Box ink = drawnBox();
  ASSERT_FALSE(ink.empty());
  EXPECT_LT(ink.left, 5);
  // The ink must begin near the sprite's left edge and end within the first 24 rows.
  EXPECT_LT(ink.bottom, 24);
}

TEST_F(TextTest, NoFontUsesTheDefaultFace) {
  beginText(0, DrawTransparent);
  EXPECT_GT(textWidth("Game Over"), 0);
  setTextPosition(320, 335);
  drawText("Game Over");
  endDrawing();
  const Box ink = drawnBox();
  ASSERT_FALSE(ink.empty());
  // The ink must not begin left of the position it was drawn at.
  EXPECT_GE(ink.left, 320);
}

TEST_F(TextTest, NothingWithoutABlockOrText) {
  const Font font = CreateFontA(24, 0, 0, 0, 0, "Verdana");
  // No block is open here, so the width is 0 and drawText leaves the frame untouched.
  EXPECT_EQ(textWidth("Credits"), 0);
  setDrawingFont(font);
  setPenColor(255, 255, 255);
  setTextPosition(10, 10);
  drawText("Credits");
  EXPECT_TRUE(drawnBox().empty());
  beginText(font, DrawTransparent);
  EXPECT_EQ(textWidth(""), 0);
  drawText("");
  endDrawing();
  EXPECT_TRUE(drawnBox().empty());
  // A block's settings end with it: a new block starts black, at the same position rules.
  ASSERT_NE(beginDrawing(screenTarget()), 0);
  setDrawingMode(DrawTransparent);
  setDrawingFont(font);
  setTextPosition(10, 10);
  drawText("Credits");
  endDrawing();
  EXPECT_TRUE(drawnBox().empty()) << "black pen on black";
}

// Drawing the same words again (the ticker does, every frame) must follow
// any change of words, face, pen or fonts in between.
TEST_F(TextTest, RepeatedTextFollowsItsWordsFacePenAndFonts) {
  auto draw = [](Font font, const char* text, int32_t r, int32_t g, int32_t b) {
    clearFrame(0, 0, 0);
    beginText(font, DrawTransparent);
    setPenColor(r, g, b);
    setTextPosition(10, 10);
    drawText(text);
    endDrawing();
    return std::vector<uint32_t>(framePixels(), framePixels() + ScreenWidth * ScreenHeight);
  };
  auto count = [](const std::vector<uint32_t>& frame, uint32_t value) {
    return std::count(frame.begin(), frame.end(), value);
  };
  const Font small = CreateFontA(24, 0, 0, 0, 0, "Verdana");
  const Font big = CreateFontA(48, 0, 0, 0, 0, "Verdana");
  const std::vector<uint32_t> first = draw(small, "Merry", 255, 255, 255);
  EXPECT_GT(count(first, xrgb(255, 255, 255)), 20);
  // Drawing the same words again must give the same frame.
  EXPECT_EQ(draw(small, "Merry", 255, 255, 255), first);

  const std::vector<uint32_t> orange = draw(small, "Merry", 200, 100, 50);
  EXPECT_EQ(count(orange, xrgb(255, 255, 255)), 0);
  // Only the colour may change: the orange pixels must be exactly as many as the white ones were.
  EXPECT_EQ(count(orange, xrgb(200, 100, 50)), count(first, xrgb(255, 255, 255)));

  const std::vector<uint32_t> larger = draw(big, "Merry", 255, 255, 255);
  // The 48 face must give more than twice as many fully covered pixels as the 24 face.
  EXPECT_GT(count(larger, xrgb(255, 255, 255)), 2 * count(first, xrgb(255, 255, 255)));
  beginText(small, DrawTransparent);
  const int32_t smallWidth = textWidth("Merry");
  setDrawingFont(big);
  EXPECT_GT(textWidth("Merry"), smallWidth);
  endDrawing();

  EXPECT_NE(draw(small, "Mercy", 255, 255, 255), first);
  // Fonts let go and made again draw as before.
  resetSprites();
  setScreenActive(true);
  const Font again = CreateFontA(24, 0, 0, 0, 0, "Verdana");
  EXPECT_EQ(draw(again, "Merry", 255, 255, 255), first);
}

TEST(DecimalText, Numbers) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0"},
      {7, "7"},
      {-7, "-7"},
      {2100, "2100"},
      {1000000, "1000000"},
      {INT32_MAX, "2147483647"},
      {INT32_MIN, "-2147483648"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(decimalText(value), text);
}

}  // namespace
