/*
 * Renders one line of text with FreeType into 8-bit coverage cropped to its ink. Each glyph is
 * drawn onto an oversized canvas at a pen that advances by the glyph's advance, kerning and
 * `spacing`. The canvas is then scanned for the box of non-zero pixels, and only that box is
 * copied out. The FreeType face and library are released before cropping.
 */
#include "lettering.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace pictures {

Lettering letter(const std::string& face, int pixels, const std::string& text, int spacing,
                 bool crisp) {
  FT_Library library = nullptr;
  FT_Face ft = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType did not start");
  if (FT_New_Face(library, face.c_str(), 0, &ft) != 0) {
    FT_Done_FreeType(library);
    throw std::runtime_error("cannot open the face " + face);
  }
  FT_Set_Pixel_Sizes(ft, 0, FT_UInt(pixels));

  // First pass onto a roomy canvas with the baseline at `base`, then crop.
  const int base = pixels * 2, canvasW = pixels * 2 * int(text.size() + 2), canvasH = pixels * 3;
  std::vector<uint8_t> canvas(size_t(canvasW) * size_t(canvasH), 0);
  int penX = pixels / 2;
  FT_UInt previous = 0;
  const FT_Int32 flags = FT_LOAD_RENDER | (crisp ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);
  for (unsigned char ch : text) {
    const FT_UInt glyph = FT_Get_Char_Index(ft, ch);
    if (previous && glyph && FT_HAS_KERNING(ft)) {
      FT_Vector kern;
      FT_Get_Kerning(ft, previous, glyph, FT_KERNING_DEFAULT, &kern);
      // Kerning is 26.6 fixed point, so shifting by 6 gives whole pixels.
      penX += int(kern.x >> 6);
    }
    // A glyph that fails to load is skipped: the pen stays put and `previous` keeps the earlier
    // glyph.
    if (FT_Load_Glyph(ft, glyph, flags) != 0) continue;
    const FT_Bitmap& bm = ft->glyph->bitmap;
    for (unsigned row = 0; row < bm.rows; ++row)
      for (unsigned col = 0; col < bm.width; ++col) {
        const int x = penX + ft->glyph->bitmap_left + int(col);
        const int y = base - ft->glyph->bitmap_top + int(row);
        // Ink that falls off the canvas is dropped.
        if (x < 0 || y < 0 || x >= canvasW || y >= canvasH) continue;
        const uint8_t* src = bm.buffer + long(row) * bm.pitch;
        // Mono bitmaps pack eight pixels per byte, most significant bit first; each becomes 0 or
        // 255.
        const uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO
                              ? ((src[col / 8] >> (7 - col % 8)) & 1 ? 255 : 0)
                              : src[col];
        uint8_t& dst = canvas[size_t(y) * size_t(canvasW) + size_t(x)];
        // Where glyphs overlap, the stronger coverage wins instead of the two adding.
        dst = std::max(dst, v);
      }
    penX += int(ft->glyph->advance.x >> 6) + spacing;
    previous = glyph;
  }
  FT_Done_Face(ft);
  FT_Done_FreeType(library);

  int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
  for (int y = 0; y < canvasH; ++y)
    for (int x = 0; x < canvasW; ++x)
      if (canvas[size_t(y) * size_t(canvasW) + size_t(x)]) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  Lettering out;
  // Text with no ink, such as an empty string, gives a 0 x 0 lettering.
  if (x1 < 0) return out;
  out.width = x1 - x0 + 1;
  out.height = y1 - y0 + 1;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      out.coverage.push_back(canvas[size_t(y) * size_t(canvasW) + size_t(x)]);
  return out;
}

}  // namespace pictures
