// The glyph atlas against the desktop's own text: every line the game shows,
// drawn by SDL_ttf and from the atlas on the same backgrounds, must come out
// pixel for pixel the same, and measure the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/glyph_atlas.h"
#include "platform/core/sprites.h"
#include "platform/core/text.h"
#include "screens/ticker.h"
#include "tests/support/screen_fixture.h"

namespace {

using namespace platform;

// Builds the atlas from the embedded bytes on the first call and keeps that one instance for the
// rest of the process, so every test reads the same faces.
const detail::GlyphAtlas& carried() {
  static const detail::GlyphAtlas atlas(embedded::glyphAtlas, embedded::glyphAtlasSize);
  return atlas;
}

// The lines compared are the ticker's lines, "Score: " with zero, a nine-digit value and a
// negative one, a few short lines and pairs, and one line holding every printable ASCII character.
std::vector<std::string> gameLines() {
  std::vector<std::string> lines(screens::tickerLines.begin(), screens::tickerLines.end());
  for (int32_t score : {0, 5, 500, 123456789, -2100})
    lines.push_back("Score: " + decimalText(score));
  std::string ascii;
  // Runs from ' ' to '~', 95 characters; '~' is below the top of char, so the increment past it
  // cannot wrap.
  for (char c = ' '; c <= '~'; ++c) ascii += c;
  for (const char* line : {"Game Over", "Paused", "AV", "To", "Wa", "y.", "LT"})
    lines.push_back(line);
  lines.push_back(ascii);
  return lines;
}

enum class Background { Plain, Busy };
// White alone could hide a mix-up of the red and blue channels; with this orange each channel must
// land in its own place.
constexpr uint32_t Pens[] = {0xFFFFFF, 0xC86432};  // white, and an orange whose channels differ

// Plain fills one colour. Busy gives each pixel the top 24 bits of a generator restarted from the
// same seed on every call, so each repaint of a canvas of a given size yields identical noise and
// both drawings in a comparison start from the same pixels.
void paint(const detail::Canvas& canvas, Background background) {
  uint32_t seed = 12345;
  for (int32_t i = 0; i < canvas.width * canvas.height; ++i) {
    seed = seed * 1664525u + 1013904223u;
    canvas.pixels[i] = background == Background::Plain ? 0x142A5A : seed >> 8;
  }
}

// Sprite 30 serves as a scratch page; X and Y keep each line off the page's edges.
class GlyphAtlasTest : public ScreenTest {
 protected:
  static constexpr SpriteId Page = 30;
  static constexpr int32_t X = 7, Y = 5;

  // Looks the sprite up again on every call, so the canvas follows the sprite after newSprite
  // gives it a new size; the canvas writes straight into the sprite's pixels.
  static detail::Canvas page() {
    const auto sprite = detail::findSprite(Page);
    return {sprite->pixels.data(), sprite->width, sprite->height};
  }
  // The product is taken in size_t so a large page cannot overflow int32_t.
  static std::vector<uint32_t> pixels(const detail::Canvas& canvas) {
    return {canvas.pixels, canvas.pixels + size_t(canvas.width) * size_t(canvas.height)};
  }

  // The desktop's drawText on the page, in a block that names `font` (0: none).
  static std::vector<uint32_t> drawnByDesktop(Font font, const std::string& line, uint32_t pen,
                                              Background background) {
    // Transparent mode leaves every pixel outside the glyphs as painted. The pen is 0xRRGGBB split
    // into channels, so 0xC86432 becomes 200, 100, 50.
    paint(page(), background);
    EXPECT_NE(beginDrawing(spriteTarget(Page)), 0);
    setDrawingMode(DrawTransparent);
    // With font 0 the block keeps its own default face, which is what the third face in the table
    // is compared against.
    if (font != 0) setDrawingFont(font);
    setPenColor(int32_t(pen >> 16), int32_t(pen >> 8 & 255), int32_t(pen & 255));
    setTextPosition(X, Y);
    drawText(line);
    endDrawing();
    return pixels(page());
  }
  static std::vector<uint32_t> drawnFromAtlas(const detail::AtlasFace& face,
                                              const std::string& line, uint32_t pen,
                                              Background background) {
    // The background is repainted first so the atlas draws over exactly the pixels the desktop
    // drew over.
    paint(page(), background);
    detail::drawLine(page(), face, line, X, Y, pen);
    return pixels(page());
  }
};

TEST_F(GlyphAtlasTest, EveryGameLineIsTheDesktopsPixelForPixel) {
  const struct {
    int32_t cell;
    Font font;
  } faces[] = {
      {48, CreateFontA(48, 0, 0, 0, 0, "Verdana")},
      {24, CreateFontA(24, 0, 0, 0, 0, "Verdana")},
      {detail::DefaultCellHeight, 0},  // a block that names no font
  };
  for (const auto& [cell, font] : faces) {
    // The second argument 0 asks for the face with no style bits.
    const detail::AtlasFace* face = carried().find(cell, 0);
    ASSERT_NE(face, nullptr) << cell;
    // Only the default cell may come without a font of its own.
    ASSERT_TRUE(cell == detail::DefaultCellHeight || font != 0);
    for (const std::string& line : gameLines()) {
      SCOPED_TRACE("cell " + std::to_string(cell) + ": \"" + line + "\"");
      // A page as wide as the line and twice the cell, so that all of it shows.
      ASSERT_NE(beginDrawing(screenTarget()), 0);
      if (font != 0) setDrawingFont(font);
      const int32_t width = textWidth(line);
      endDrawing();
      EXPECT_EQ(detail::lineWidth(*face, line), width);
      ASSERT_NE(newSprite(Page, width + 2 * X, 2 * cell, 0), 0);
      for (Background background : {Background::Plain, Background::Busy})
        for (uint32_t pen : Pens) {
          const std::vector<uint32_t> desktop = drawnByDesktop(font, line, pen, background);
          // Without this check a desktop that drew nothing would still match an atlas that drew
          // nothing.
          paint(page(), background);
          ASSERT_NE(desktop, pixels(page())) << "the desktop drew nothing to compare";
          // Each line and face is compared four times: two backgrounds with two pens each.
          ASSERT_EQ(drawnFromAtlas(*face, line, pen, background), desktop)
              << "pen " << std::hex << pen;
        }
    }
  }
}

// Lines cut by the edges of the screen keep, of the desktop's pixels, those
// that land on it.
TEST_F(GlyphAtlasTest, LinesPastTheEdgesAreCutAsTheDesktopCutsThem) {
  const Font big = CreateFontA(48, 0, 0, 0, 0, "Verdana");
  const detail::AtlasFace* face = carried().find(48, 0);
  ASSERT_NE(face, nullptr);
  // The atlas draws straight into the frame here, so any clipping difference appears as a
  // differing frame pixel.
  const detail::Canvas screen{framePixels(), ScreenWidth, ScreenHeight};
  const struct {
    int32_t x, y;
  } places[] = {{-17, -9}, {600, 380}, {-300, 200}, {10, 395}, {639, -47}};
  for (const auto& [x, y] : places) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    paint(screen, Background::Busy);
    ASSERT_NE(beginDrawing(screenTarget()), 0);
    setDrawingMode(DrawTransparent);
    setDrawingFont(big);
    setPenColor(255, 255, 255);
    setTextPosition(x, y);
    drawText("Score: 123456789");
    endDrawing();
    // The desktop's frame is copied out before the repaint overwrites it.
    const std::vector<uint32_t> desktop(framePixels(), framePixels() + ScreenWidth * ScreenHeight);
    paint(screen, Background::Busy);
    detail::drawLine(screen, *face, "Score: 123456789", x, y, 0xFFFFFF);
    EXPECT_TRUE(std::equal(desktop.begin(), desktop.end(), framePixels()));
  }
}

// ---------------------------------------------------------------- damaged atlases

std::vector<uint8_t> carriedBytes() {
  return {embedded::glyphAtlas, embedded::glyphAtlas + embedded::glyphAtlasSize};
}

// A damaged atlas must give up on every face, not only the damaged one: both the face list and the
// lookup of cell 24 must come back empty.
bool readsNoFace(const std::vector<uint8_t>& bytes) {
  const detail::GlyphAtlas atlas(bytes.data(), bytes.size());
  return atlas.faces().empty() && atlas.find(24, 0) == nullptr;
}

TEST(GlyphAtlasBytes, TheCarriedAtlasHoldsTheGamesFacesOnly) {
  const detail::GlyphAtlas& atlas = carried();
  // Exactly three faces: 48, 24 and the default cell.
  EXPECT_EQ(atlas.faces().size(), 3u);
  for (int32_t cell : {48, 24, detail::DefaultCellHeight}) {
    const detail::AtlasFace* face = atlas.find(cell, 0);
    ASSERT_NE(face, nullptr) << cell;
    EXPECT_EQ(face->height, cell) << "the cell as drawn is the cell asked for";
  }
  // There is no bold face and no 20-pixel cell, so a lookup that falls back to a near match would
  // fail here.
  EXPECT_EQ(atlas.find(48, detail::StyleBold), nullptr);
  EXPECT_EQ(atlas.find(20, 0), nullptr);
  // A null pointer with a non-zero size must give no faces.
  EXPECT_TRUE(detail::GlyphAtlas(nullptr, 100).faces().empty());
}

TEST(GlyphAtlasBytes, ATruncatedAtlasGivesNoFace) {
  const std::vector<uint8_t> whole = carriedBytes();
  // Every cut through the first face's numbers, then cuts spread over the rest.
  std::vector<size_t> cuts;
  // Every size below 2100, then every 997th size after that, and last the whole atlas less its
  // final byte.
  for (size_t size = 0; size < 2100; ++size) cuts.push_back(size);
  for (size_t size = 2100; size < whole.size(); size += 997) cuts.push_back(size);
  cuts.push_back(whole.size() - 1);
  for (size_t size : cuts) {
    // A copy of exactly that size, so that a read past it is caught by ASan.
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + ptrdiff_t(size));
    EXPECT_TRUE(readsNoFace(cut)) << "cut at " << size;
  }
}

TEST(GlyphAtlasBytes, CountsPastTheEndOrOutOfRangeGiveNoFace) {
  // These are the byte offsets in the carried atlas that each case below damages.
  constexpr size_t FaceCount = 4, PairCount = 10, FirstGlyph = 11, GlyphSize = 20;
  constexpr size_t InkWidth = 16, InkHeight = 18;  // within a glyph's numbers
  auto damaged = [](auto change) {
    std::vector<uint8_t> bytes = carriedBytes();
    change(bytes);
    return bytes;
  };
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"one face more", damaged([](auto& b) { ++b[FaceCount]; })},
      {"pairs past the end", damaged([](auto& b) { b[PairCount] = b[PairCount + 1] = 0xFF; })},
      {"ink past the end", damaged([](auto& b) {
         // Glyph slot 1 holds '!'. Its ink width and height are set to 0xFFFF, so its ink would
         // run past the end of the bytes.
         const size_t bang = FirstGlyph + GlyphSize * 1;  // '!'
         b[bang + InkWidth] = b[bang + InkWidth + 1] = 0xFF;
         b[bang + InkHeight] = b[bang + InkHeight + 1] = 0xFF;
       })},
      {"a pair of no glyph", damaged([](auto& b) {
         // The pairs begin after all GlyphSlots glyphs. The count grows by one, wrapping in a
         // byte, and the inserted pair's first byte names the slot just past the last one.
         const size_t pairs = FirstGlyph + GlyphSize * detail::GlyphSlots;
         b[PairCount] = uint8_t(b[PairCount] + 1);
         const uint8_t pair[] = {uint8_t(detail::GlyphSlots), 0, 1, 0};
         b.insert(b.begin() + ptrdiff_t(pairs), std::begin(pair), std::end(pair));
       })},
      {"a byte after the last face", damaged([](auto& b) { b.push_back(0); })},
      {"another magic", damaged([](auto& b) { b[0] = 'X'; })},
  };
  // Every case must be rejected whole; the undamaged copy is the control and must still read.
  for (const auto& [what, bytes] : cases) EXPECT_TRUE(readsNoFace(bytes)) << what;
  EXPECT_FALSE(readsNoFace(carriedBytes()));
}

}  // namespace
