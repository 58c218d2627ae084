// Text for hosts without SDL_ttf: glyphs the desktop's own text path made at
// build time (tools/text), laid out and composed the way SDL_ttf lays out
// and composes a line, so that such a host draws the desktop's pixels.
//
// How SDL_ttf (shaping with HarfBuzz) makes a plain line, and so how this
// part does:
// - Each glyph's pen position is the sum, in 1/64 pixels, of the advances
//   before it, each with the pair adjustment (kerning) it has towards the
//   glyph after it. A glyph lands at the whole pixel at or left of its pen.
// - The line is as wide as the union of the glyphs' boxes, of x = 0 and of
//   the pen's end; as tall as that of the boxes and of the face's cell. A box
//   left of 0 or above the cell moves the whole line right or down.
// - Where glyphs overlap, their coverage bytes are OR-ed, not added.
//
// The atlas file, all numbers little-endian:
//   "YGA1", u8 face count, then per face:
//     u16 cell, u8 style, u16 cell height as drawn, u16 pair count,
//     per glyph slot (GlyphSlots of them): i32 advance (1/64 px),
//       i16 box left, i16 box top, u16 box width, u16 box height,
//       i16 ink left, i16 ink top, u16 ink width, u16 ink height,
//     per pair: u8 first slot, u8 second slot, i16 adjustment (1/64 px),
//     then every glyph's ink coverage, row by row, in slot order.
//   Lefts are from the pen, tops from the top of the cell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/sprites.h"

namespace platform::detail {

inline constexpr char AtlasMagic[4] = {'Y', 'G', 'A', '1'};
// Printable ASCII, then the face's missing glyph, which stands for every
// other character.
inline constexpr int32_t FirstAtlasChar = 32;
inline constexpr int32_t LastAtlasChar = 126;
inline constexpr int32_t MissingGlyph = LastAtlasChar - FirstAtlasChar + 1;
inline constexpr int32_t GlyphSlots = MissingGlyph + 1;

struct AtlasGlyph {
  int32_t advance = 0;  // 1/64 pixels
  // The box the line's size counts, and the part of it with ink.
  int32_t boxLeft = 0, boxTop = 0, boxWidth = 0, boxHeight = 0;
  int32_t inkLeft = 0, inkTop = 0, inkWidth = 0, inkHeight = 0;
  size_t coverage = 0;  // where its ink starts in the face's coverage
};

struct AtlasFace {
  int32_t cell = 0;    // as CreateFontA asks for it
  int32_t style = 0;   // style bits, as in platform/core/text.h
  int32_t height = 0;  // the cell as drawn, which an opaque line fills
  std::array<AtlasGlyph, GlyphSlots> glyphs{};
  std::vector<int16_t> kerning;  // GlyphSlots x GlyphSlots, first slot major
  std::vector<uint8_t> coverage;
};

// The faces of an atlas. Reads nothing beyond the given size and keeps no
// pointer into it; an atlas damaged anywhere gives no face at all.
class GlyphAtlas {
 public:
  GlyphAtlas() = default;
  GlyphAtlas(const uint8_t* bytes, size_t size);
  // The face for that cell and style; nullptr when the atlas has none.
  const AtlasFace* find(int32_t cell, int32_t style) const;
  const std::vector<AtlasFace>& faces() const { return faces_; }

 private:
  std::vector<AtlasFace> faces_;
};

// The width TTF_SizeUTF8 gives the line (UTF-8) in the face.
int32_t lineWidth(const AtlasFace& face, std::string_view text);
// Lays the line's coverage over the canvas with the line's top-left at
// (x, y) in the pen colour (0x00RRGGBB), as the desktop's drawText does.
void drawLine(const Canvas& canvas, const AtlasFace& face, std::string_view text, int64_t x,
              int64_t y, uint32_t pen);

}  // namespace platform::detail

// The atlas as a program carries it, where its build embeds one
// (yule_embed_glyph_atlas).
namespace embedded {
extern const uint8_t glyphAtlas[];
extern const size_t glyphAtlasSize;
}  // namespace embedded
