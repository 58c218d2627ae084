// Makes the glyph atlas (platform/core/glyph_atlas.h) that a host without
// SDL_ttf draws its text from: the faces the game draws with, made by the
// desktop's own text path, so that such a host shows the desktop's pixels.
//   make_glyph_atlas <face.ttf> <atlas>
//
// SDL_ttf gives each glyph's box, advance and coverage; the pen positions
// it keeps to itself come from HarfBuzz set up as SDL_ttf sets it up: the
// same FreeType face and size, hinted loads, left to right, no script. With
// no script DejaVu Sans asks for no kerning, so today the pairs come out
// empty; should a library update change that, they fill in, and the checks
// below stop the build if the atlas cannot follow.
#include <SDL.h>
#include <SDL_ttf.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/glyph_atlas.h"
#include "platform/core/text.h"
#include "platform/sdl/cell_size.h"

namespace {

using platform::detail::AtlasGlyph;
using platform::detail::GlyphSlots;
using platform::detail::MissingGlyph;

// The game's two fonts (media/catalogue.cpp) and the face of a block that
// names none. All plain: bold and slanted lines are laid out otherwise.
constexpr int32_t Cells[] = {48, 24, platform::detail::DefaultCellHeight};

// A character the face lacks, so that it shows the missing glyph.
constexpr char32_t Lacking = 0x10FFFD;

[[noreturn]] void fail(const std::string& why) { throw std::runtime_error(why); }

std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += char(c);
  } else {  // only Lacking, four bytes
    s += char(0xF0 | (c >> 18));
    s += char(0x80 | ((c >> 12) & 0x3F));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  }
  return s;
}

char32_t slotChar(int32_t slot) {
  return slot == MissingGlyph ? Lacking : char32_t(platform::detail::FirstAtlasChar + slot);
}

struct Shaped {
  hb_codepoint_t glyph;
  int32_t xAdvance, xOffset, yOffset, yAdvance;
};

// HarfBuzz over its own FreeType face at SDL_ttf's point size, loading
// glyphs as SDL_ttf does.
class Shaper {
 public:
  Shaper(FT_Library library, const std::vector<uint8_t>& ttf, int pointSize) {
    if (FT_New_Memory_Face(library, ttf.data(), FT_Long(ttf.size()), 0, &face_) != 0)
      fail("FreeType cannot open the face");
    if (FT_Set_Char_Size(face_, 0, FT_F26Dot6(pointSize) * 64, 0, 0) != 0)
      fail("FreeType cannot size the face");
    font_ = hb_ft_font_create(face_, nullptr);
    hb_ft_font_set_load_flags(font_, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL);
    buffer_ = hb_buffer_create();
  }
  ~Shaper() {
    hb_buffer_destroy(buffer_);
    hb_font_destroy(font_);
    FT_Done_Face(face_);
  }
  Shaper(const Shaper&) = delete;
  Shaper& operator=(const Shaper&) = delete;

  std::vector<Shaped> shape(const std::string& text) {
    hb_buffer_clear_contents(buffer_);
    hb_buffer_set_direction(buffer_, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer_, HB_SCRIPT_UNKNOWN);
    hb_buffer_add_utf8(buffer_, text.data(), int(text.size()), 0, -1);
    hb_shape(font_, buffer_, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
    const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer_, &count);
    std::vector<Shaped> out;
    for (unsigned i = 0; i < count; ++i)
      out.push_back({info[i].codepoint, position[i].x_advance, position[i].x_offset,
                     position[i].y_offset, position[i].y_advance});
    return out;
  }
  hb_codepoint_t glyphOf(char32_t c) const { return FT_Get_Char_Index(face_, FT_ULong(c)); }

 private:
  FT_Face face_ = nullptr;
  hb_font_t* font_ = nullptr;
  hb_buffer_t* buffer_ = nullptr;
};

struct Face {
  int32_t cell = 0, height = 0;
  std::vector<AtlasGlyph> glyphs;
  std::vector<std::vector<uint8_t>> ink;
  std::vector<int16_t> kerning = std::vector<int16_t>(size_t(GlyphSlots) * GlyphSlots, 0);
};

// The coverage SDL_ttf drew at (x, y) of an ARGB8888 line.
uint8_t alphaAt(const SDL_Surface* line, int x, int y) {
  const auto* row = static_cast<const uint8_t*>(line->pixels) + size_t(y) * size_t(line->pitch);
  return uint8_t(reinterpret_cast<const uint32_t*>(row)[x] >> 24);
}

// A glyph's box and advance from SDL_ttf, its ink from a line of it alone.
void readGlyph(TTF_Font* font, Shaper& shaper, int32_t slot, Face& face) {
  const char32_t c = slotChar(slot);
  const std::vector<Shaped> alone = shaper.shape(utf8(c));
  if (alone.size() != 1 || alone[0].glyph != shaper.glyphOf(c))
    fail("a character shapes to other than its own glyph");
  int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
  if (TTF_GlyphMetrics32(font, Uint32(c), &minX, &maxX, &minY, &maxY, &advance) != 0)
    fail("SDL_ttf has no metrics for a glyph");
  const int ascent = TTF_FontAscent(font);
  AtlasGlyph glyph;
  glyph.advance = alone[0].xAdvance;
  glyph.boxLeft = minX;
  glyph.boxWidth = maxX - minX;
  glyph.boxTop = ascent - maxY;
  glyph.boxHeight = maxY - minY;

  // The glyph alone makes a line whose pen origin is at (xStart, yStart).
  const int xStart = std::max(0, -glyph.boxLeft), yStart = std::max(0, -glyph.boxTop);
  const int width = std::max({0, glyph.boxLeft + glyph.boxWidth, glyph.advance >> 6}) + xStart;
  const int height = std::max(face.height, glyph.boxTop + glyph.boxHeight) + yStart;
  SDL_Surface* line = TTF_RenderUTF8_Blended(font, utf8(c).c_str(), SDL_Color{255, 255, 255, 255});
  if (line == nullptr || line->format->format != SDL_PIXELFORMAT_ARGB8888)
    fail("SDL_ttf cannot draw a glyph");
  if (line->w != width || line->h != height) fail("a glyph's line is not the size its box gives");
  auto alpha = [&](int x, int y) { return alphaAt(line, x, y); };
  int left = width, top = height, right = 0, bottom = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (alpha(x, y) != 0) {
        left = std::min(left, x), right = std::max(right, x + 1);
        top = std::min(top, y), bottom = std::max(bottom, y + 1);
      }
  std::vector<uint8_t> ink;
  if (left < right) {
    glyph.inkLeft = left - xStart, glyph.inkTop = top - yStart;
    glyph.inkWidth = right - left, glyph.inkHeight = bottom - top;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) ink.push_back(alpha(x, y));
  }
  SDL_FreeSurface(line);
  face.glyphs[size_t(slot)] = glyph;
  face.ink[size_t(slot)] = std::move(ink);
}

// HarfBuzz moves a glyph only through the advance of the one before it, and
// only by what that pair alone asks; anything else and the atlas could not
// tell a line's positions, so the maker stops.
void readKerning(Shaper& shaper, Face& face) {
  for (int32_t first = 0; first < GlyphSlots; ++first)
    for (int32_t second = 0; second < GlyphSlots; ++second) {
      const auto pair = shaper.shape(utf8(slotChar(first)) + utf8(slotChar(second)));
      if (pair.size() != 2 || pair[1].xAdvance != face.glyphs[size_t(second)].advance ||
          pair[0].xOffset != 0 || pair[1].xOffset != 0 || pair[0].yOffset != 0 ||
          pair[1].yOffset != 0)
        fail("a pair of glyphs shapes other than as an adjusted advance");
      const int32_t adjustment = pair[0].xAdvance - face.glyphs[size_t(first)].advance;
      if (adjustment < INT16_MIN || adjustment > INT16_MAX) fail("a pair adjustment is too large");
      face.kerning[size_t(first) * GlyphSlots + size_t(second)] = int16_t(adjustment);
    }
}

Face makeFace(const std::vector<uint8_t>& ttf, FT_Library library, int32_t cell) {
  SDL_RWops* bytes = SDL_RWFromConstMem(ttf.data(), int(ttf.size()));
  TTF_Font* font = bytes == nullptr ? nullptr : TTF_OpenFontRW(bytes, 1, 12);
  if (font == nullptr) fail("SDL_ttf cannot open the face");
  const int pointSize = platform::cellPointSize(font, cell);
  if (pointSize == 0) fail("SDL_ttf cannot size the face");
  Shaper shaper(library, ttf, pointSize);
  Face face;
  face.cell = cell;
  face.height = TTF_FontHeight(font);
  face.glyphs.resize(GlyphSlots);
  face.ink.resize(GlyphSlots);
  for (int32_t slot = 0; slot < GlyphSlots; ++slot) readGlyph(font, shaper, slot, face);
  readKerning(shaper, face);
  TTF_CloseFont(font);
  return face;
}

class Writer {
 public:
  void u8(uint32_t v) { bytes.push_back(uint8_t(v)); }
  void u16(int32_t v) {
    if (v < INT16_MIN || v > UINT16_MAX) fail("a number does not fit the atlas");
    u8(uint32_t(v)), u8(uint32_t(v) >> 8);
  }
  void i32(int32_t v) { u16(int32_t(uint32_t(v) & 0xFFFF)), u16(int32_t(uint32_t(v) >> 16)); }
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> atlasBytes(const std::vector<Face>& faces) {
  Writer out;
  for (char c : platform::detail::AtlasMagic) out.u8(uint8_t(c));
  out.u8(uint32_t(faces.size()));
  for (const Face& face : faces) {
    out.u16(face.cell);
    out.u8(0);  // plain
    out.u16(face.height);
    const auto pairs =
        std::count_if(face.kerning.begin(), face.kerning.end(), [](int16_t k) { return k != 0; });
    out.u16(int32_t(pairs));
    for (const AtlasGlyph& g : face.glyphs) {
      out.i32(g.advance);
      for (int32_t v : {g.boxLeft, g.boxTop, g.boxWidth, g.boxHeight, g.inkLeft, g.inkTop,
                        g.inkWidth, g.inkHeight})
        out.u16(v);
    }
    for (int32_t first = 0; first < GlyphSlots; ++first)
      for (int32_t second = 0; second < GlyphSlots; ++second)
        if (const int16_t k = face.kerning[size_t(first) * GlyphSlots + size_t(second)]) {
          out.u8(uint32_t(first)), out.u8(uint32_t(second));
          out.u16(int32_t(uint16_t(k)));
        }
    for (const auto& ink : face.ink) out.bytes.insert(out.bytes.end(), ink.begin(), ink.end());
  }
  return out.bytes;
}

// Checks the atlas, read back, on lines that hold every pair, in context:
// each character between all the others. Every pen position must be HarfBuzz's,
// every width and every line's coverage SDL_ttf's.
void checkLines(const std::vector<uint8_t>& ttf, FT_Library library, const std::vector<Face>& faces,
                const std::vector<uint8_t>& atlas) {
  const platform::detail::GlyphAtlas read(atlas.data(), atlas.size());
  if (read.faces().size() != faces.size()) fail("the atlas does not read back");
  for (size_t i = 0; i < faces.size(); ++i) {
    const Face& face = faces[i];
    SDL_RWops* bytes = SDL_RWFromConstMem(ttf.data(), int(ttf.size()));
    TTF_Font* font = bytes == nullptr ? nullptr : TTF_OpenFontRW(bytes, 1, 12);
    if (font == nullptr) fail("SDL_ttf cannot open the face");
    Shaper shaper(library, ttf, platform::cellPointSize(font, face.cell));
    for (int32_t lead = 0; lead < GlyphSlots; ++lead) {
      std::vector<int32_t> slots{lead};
      std::string line = utf8(slotChar(lead));
      for (int32_t slot = 0; slot < GlyphSlots; ++slot) {
        slots.insert(slots.end(), {slot, lead});
        line += utf8(slotChar(slot)) + utf8(slotChar(lead));
      }
      const std::vector<Shaped> shaped = shaper.shape(line);
      if (shaped.size() != slots.size()) fail("a line shapes to other glyphs than its characters");
      int64_t theirs = 0, ours = 0;
      for (size_t j = 0; j < slots.size(); ++j) {
        if (j > 0) ours += face.kerning[size_t(slots[j - 1]) * GlyphSlots + size_t(slots[j])];
        if (theirs != ours || shaped[j].xOffset != 0 || shaped[j].yOffset != 0)
          fail("a glyph in a line is not where its pairs put it");
        theirs += shaped[j].xAdvance;
        ours += face.glyphs[size_t(slots[j])].advance;
      }
      int w = 0, h = 0;
      if (TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0 ||
          platform::detail::lineWidth(read.faces()[i], line) != w)
        fail("a line's width from the atlas is not SDL_ttf's");
      // White over black leaves the coverage itself in every channel.
      std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0);
      platform::detail::drawLine({pixels.data(), w, h}, read.faces()[i], line, 0, 0, 0xFFFFFF);
      SDL_Surface* drawn =
          TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
      if (drawn == nullptr || drawn->w != w || drawn->h != h) fail("SDL_ttf cannot draw a line");
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if ((pixels[size_t(y) * size_t(w) + size_t(x)] & 255) != alphaAt(drawn, x, y))
            fail("a line drawn from the atlas is not SDL_ttf's");
      SDL_FreeSurface(drawn);
    }
    TTF_CloseFont(font);
  }
}

std::vector<uint8_t> readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(std::string("cannot read ") + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_glyph_atlas <face.ttf> <atlas>\n");
    return 2;
  }
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "make_glyph_atlas: %s\n", TTF_GetError());
    return 1;
  }
  FT_Library library = nullptr;
  int status = 0;
  try {
    if (FT_Init_FreeType(&library) != 0) fail("FreeType does not start");
    const std::vector<uint8_t> ttf = readFile(argv[1]);
    std::vector<Face> faces;
    for (int32_t cell : Cells) faces.push_back(makeFace(ttf, library, cell));
    const std::vector<uint8_t> atlas = atlasBytes(faces);
    checkLines(ttf, library, faces, atlas);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(atlas.data()), std::streamsize(atlas.size()));
    if (!out) fail(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_glyph_atlas: %s\n", e.what());
    std::remove(argv[2]);
    status = 1;
  }
  if (library != nullptr) FT_Done_FreeType(library);
  TTF_Quit();
  return status;
}
