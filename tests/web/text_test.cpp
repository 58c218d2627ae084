// The browser host's text operations over the carried glyph atlas. That the
// atlas draws the desktop's pixels is shown in tests/sdl/glyph_atlas_test.cpp;
// here, that the host asks it for the right face, in the right place.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/core/glyph_atlas.h"
#include "platform/core/text.h"
#include "platform/probe/probe.h"
#include "tests/support/screen_fixture.h"

namespace {

using namespace platform;

// The reference atlas, built straight from the carried bytes; every drawing by the host is
// compared with it. face() dereferences find, so the cells it is asked for must exist.
const detail::GlyphAtlas carried(embedded::glyphAtlas, embedded::glyphAtlasSize);

class WebTextTest : public ScreenTest {
 protected:
  // Puts the whole atlas back, because the damaged-atlas test swaps in a cut copy.
  void TearDown() override {
    probe::useGlyphAtlas(embedded::glyphAtlas, embedded::glyphAtlasSize);
    ScreenTest::TearDown();
  }
  static std::vector<uint32_t> frame() {
    return {framePixels(), framePixels() + ScreenWidth * ScreenHeight};
  }
  static detail::Canvas screen() { return {framePixels(), ScreenWidth, ScreenHeight}; }
  // A frame no text could leave unchanged by accident.
  static void paintBusy() {
    for (int32_t i = 0; i < ScreenWidth * ScreenHeight; ++i)
      framePixels()[i] = uint32_t(i) * 2654435761u >> 8;
  }
  // An ASSERT in a helper returns only from the helper, so the setup calls after a failed
  // beginDrawing still run.
  static void beginText(Font font, int32_t mode) {
    ASSERT_NE(beginDrawing(screenTarget()), 0);
    setDrawingMode(mode);
    setDrawingFont(font);
    setPenColor(200, 100, 50);
  }
  static const detail::AtlasFace& face(int32_t cell) { return *carried.find(cell, 0); }
};

// The cases expect a font only for the heights ±48, ±24 and 16, or 0. The weight must be no more
// than 599, and italic, underline and strike-out must all be off.
TEST_F(WebTextTest, FontsAreTheAtlasFacesAsCreateFontAsksForThem) {
  const struct {
    int32_t height, weight, italic, underline, strikeOut;
    bool made;
  } cases[] = {
      {48, 0, 0, 0, 0, true},         {24, 0, 0, 0, 0, true},  {-48, 0, 0, 0, 0, true},
      {-24, 400, 0, 0, 0, true},      {0, 0, 0, 0, 0, true},   {16, 599, 0, 0, 0, true},
      {48, 700, 0, 0, 0, false},      {24, 0, 1, 0, 0, false}, {24, 0, 0, 1, 0, false},
      {24, 0, 0, 0, 1, false},        {37, 0, 0, 0, 0, false}, {1001, 0, 0, 0, 0, false},
      {INT32_MIN, 0, 0, 0, 0, false},
  };
  std::vector<Font> made;
  for (const auto& c : cases) {
    const Font font =
        CreateFontA(c.height, c.weight, c.italic, c.underline, c.strikeOut, "Verdana");
    EXPECT_EQ(font != 0, c.made) << c.height << " " << c.weight;
    if (font != 0) made.push_back(font);
  }
  // Sorting places equal handles next to each other, so adjacent_find returns end only when every
  // handle is distinct.
  std::sort(made.begin(), made.end());
  EXPECT_EQ(std::adjacent_find(made.begin(), made.end()), made.end()) << "each font its own handle";

  // A negative height asks for the same cell; none asks for the default one.
  beginText(CreateFontA(-48, 0, 0, 0, 0, "Verdana"), DrawTransparent);
  EXPECT_EQ(textWidth("Game Over"), detail::lineWidth(face(48), "Game Over"));
  setDrawingFont(CreateFontA(0, 0, 0, 0, 0, "Verdana"));
  EXPECT_EQ(textWidth("Game Over"), detail::lineWidth(face(16), "Game Over"));
  endDrawing();
}

TEST_F(WebTextTest, TransparentTextIsTheAtlasLineAndMovesThePositionOn) {
  const Font big = CreateFontA(48, 0, 0, 0, 0, "Verdana");
  paintBusy();
  beginText(big, DrawTransparent);
  setTextPosition(10, 335);
  drawText("Score: ");
  // first is measured while the block is open. The expected second piece starts at 10 + first,
  // which is where the host's position should have moved on to.
  const int32_t first = textWidth("Score: ");
  drawText("500");  // where the first piece ended
  endDrawing();
  const std::vector<uint32_t> drawn = frame();

  paintBusy();
  const std::vector<uint32_t> before = frame();
  // 0xC86432 is the pen colour 200, 100, 50 packed as red, green and blue bytes.
  detail::drawLine(screen(), face(48), "Score: ", 10, 335, 0xC86432);
  detail::drawLine(screen(), face(48), "500", 10 + first, 335, 0xC86432);
  // Confirms the reference drawing changed the frame, so that the equality below compares real
  // drawing.
  EXPECT_NE(frame(), before);
  EXPECT_EQ(frame(), drawn);
}

TEST_F(WebTextTest, OpaqueTextFillsItsCellWhiteFirst) {
  const Font small = CreateFontA(24, 0, 0, 0, 0, "Verdana");
  paintBusy();
  beginText(small, 0);
  setTextPosition(600, 390);  // past the right and bottom edges
  drawText("Credits");
  endDrawing();
  const std::vector<uint32_t> drawn = frame();

  paintBusy();
  const int32_t width = detail::lineWidth(face(24), "Credits");
  // The expected white box is the cell height by the line width, cut off at the screen's right and
  // bottom edges.
  for (int32_t y = 390; y < std::min(390 + 24, ScreenHeight); ++y)
    for (int32_t x = 600; x < std::min(600 + width, ScreenWidth); ++x)
      framePixels()[y * ScreenWidth + x] = 0xFFFFFF;
  detail::drawLine(screen(), face(24), "Credits", 600, 390, 0xC86432);
  EXPECT_EQ(frame(), drawn);
}

TEST_F(WebTextTest, ABlockWithNoFontOrAnUnknownOneDrawsInTheDefaultFace) {
  const Font small = CreateFontA(24, 0, 0, 0, 0, "Verdana");
  // Font 0 and a handle never made, 999, must both draw as the default cell.
  for (Font font : {Font(0), Font(999)}) {
    paintBusy();
    beginText(font, DrawTransparent);
    setTextPosition(320, 200);
    drawText("Paused");
    endDrawing();
    const std::vector<uint32_t> drawn = frame();
    paintBusy();
    detail::drawLine(screen(), face(detail::DefaultCellHeight), "Paused", 320, 200, 0xC86432);
    EXPECT_EQ(frame(), drawn) << font;
  }
  // Fonts are let go with the sprites: the handle then names no face.
  resetSprites();
  // After resetSprites the made handle must measure as the default face. The screen is activated
  // again before a block is opened.
  setScreenActive(true);
  beginText(small, DrawTransparent);
  EXPECT_EQ(textWidth("Paused"), detail::lineWidth(face(detail::DefaultCellHeight), "Paused"));
  endDrawing();
}

// Outside a block, textWidth gives 0 and drawText changes nothing; inside one, empty text does the
// same.
TEST_F(WebTextTest, NothingWithoutABlockOrText) {
  const Font small = CreateFontA(24, 0, 0, 0, 0, "Verdana");
  paintBusy();
  const std::vector<uint32_t> before = frame();
  EXPECT_EQ(textWidth("Credits"), 0);
  drawText("Credits");
  beginText(small, 0);
  EXPECT_EQ(textWidth(""), 0);
  drawText("");
  endDrawing();
  EXPECT_EQ(frame(), before);
}

TEST_F(WebTextTest, ADamagedAtlasMakesNoFontAndDrawsNothing) {
  // Half of the atlas bytes stand for a damaged atlas. No font can be made, and even the default
  // face in opaque mode leaves the frame unchanged.
  const std::vector<uint8_t> cut(embedded::glyphAtlas,
                                 embedded::glyphAtlas + embedded::glyphAtlasSize / 2);
  probe::useGlyphAtlas(cut.data(), cut.size());
  EXPECT_EQ(CreateFontA(24, 0, 0, 0, 0, "Verdana"), 0);
  paintBusy();
  const std::vector<uint32_t> before = frame();
  beginText(0, 0);  // the default face, opaque: even the cell would show
  EXPECT_EQ(textWidth("Credits"), 0);
  drawText("Credits");
  endDrawing();
  EXPECT_EQ(frame(), before);
}

}  // namespace
