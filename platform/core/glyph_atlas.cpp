/*
 * Reads a glyph atlas (a magic, a one-byte face count, then for each face its cell, style and
 * height, every slot's metrics, kerning pairs and packed coverage bytes) and measures and draws
 * lines of text from it. A Reader bounds every read, and any refusal leaves the atlas with no
 * faces. layOut walks a line slot by slot with kerning, keeping the pen in 64ths of a pixel.
 * lineWidth uses only its box, while drawLine runs it twice: first for the box, then to stamp each
 * glyph's ink into a line buffer that blendCoverage lays onto the canvas.
 */
#include "platform/core/glyph_atlas.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/core/coverage.h"

namespace platform::detail {
namespace {

// Reads little-endian numbers and stays within its bytes: once a read would
// pass the end, it fails, and every read after it too.
class Reader {
 public:
  Reader(const uint8_t* bytes, size_t size) : at_(bytes), left_(size) {}
  bool failed() const { return failed_; }
  bool atEnd() const { return left_ == 0; }

  uint32_t u8() { return uint32_t(take(1)); }
  uint32_t u16() { return uint32_t(take(2)); }
  // Two bytes read as signed: 0xFF, 0xFF give -1.
  int32_t i16() { return int32_t(int16_t(uint16_t(take(2)))); }
  int32_t i32() { return int32_t(uint32_t(take(4))); }
  bool magic() {
    if (!has(sizeof AtlasMagic) || std::memcmp(at_, AtlasMagic, sizeof AtlasMagic) != 0)
      return fail();
    skip(sizeof AtlasMagic);
    return true;
  }
  bool copy(std::vector<uint8_t>& to, uint64_t count) {
    // The count is checked against what is left before it is narrowed to size_t.
    if (failed_ || count > left_) return fail();
    to.assign(at_, at_ + size_t(count));
    skip(size_t(count));
    return true;
  }

 private:
  bool has(size_t count) const { return !failed_ && count <= left_; }
  bool fail() {
    failed_ = true;
    return false;
  }
  void skip(size_t count) {
    at_ += count;
    left_ -= count;
  }
  // Builds the value low byte first: 0x34, 0x12 give 0x1234. Reading past the end yields 0 and
  // marks the reader failed.
  uint64_t take(size_t count) {
    if (!has(count)) {
      fail();
      return 0;
    }
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value |= uint64_t(at_[i]) << (8 * i);
    skip(count);
    return value;
  }

  const uint8_t* at_;
  size_t left_;
  bool failed_ = false;
};

bool readGlyph(Reader& in, AtlasGlyph& glyph, uint64_t& coverageSize) {
  glyph.advance = in.i32();
  glyph.boxLeft = in.i16();
  glyph.boxTop = in.i16();
  glyph.boxWidth = int32_t(in.u16());
  glyph.boxHeight = int32_t(in.u16());
  glyph.inkLeft = in.i16();
  glyph.inkTop = in.i16();
  glyph.inkWidth = int32_t(in.u16());
  glyph.inkHeight = int32_t(in.u16());
  // A glyph's coverage is an offset into the face's coverage bytes, the running sum of earlier ink
  // areas: inks of 3×4 then 2×2 start at 0 and 12, and the next one at 16.
  glyph.coverage = size_t(coverageSize);
  coverageSize += uint64_t(glyph.inkWidth) * uint64_t(glyph.inkHeight);
  // A negative advance is refused.
  return !in.failed() && glyph.advance >= 0;
}

bool readFace(Reader& in, AtlasFace& face) {
  face.cell = int32_t(in.u16());
  face.style = int32_t(in.u8());
  face.height = int32_t(in.u16());
  const uint32_t pairs = in.u16();
  uint64_t coverageSize = 0;  // 64-bit: a damaged count must not wrap
  for (AtlasGlyph& glyph : face.glyphs)
    if (!readGlyph(in, glyph, coverageSize)) return false;
  // A full slot-by-slot table, 0 for pairs not listed; a pair listed twice keeps its last
  // adjustment.
  face.kerning.assign(size_t(GlyphSlots) * GlyphSlots, 0);
  for (uint32_t i = 0; i < pairs; ++i) {
    const uint32_t first = in.u8(), second = in.u8();
    const int32_t adjustment = in.i16();
    if (in.failed() || first >= GlyphSlots || second >= GlyphSlots) return false;
    face.kerning[first * GlyphSlots + second] = int16_t(adjustment);
  }
  // The coverage block holds exactly the summed ink areas; a face with a zero cell or height is
  // refused.
  return in.copy(face.coverage, coverageSize) && face.cell > 0 && face.height > 0;
}

// The slot of the character at text[at], moving `at` past it. A UTF-8
// sequence is one character; any beyond printable ASCII is the missing glyph.
int32_t nextSlot(std::string_view text, size_t& at) {
  const auto lead = uint8_t(text[at++]);
  // Printable ASCII maps to its slot by its offset from FirstAtlasChar.
  if (lead >= FirstAtlasChar && lead <= LastAtlasChar) return lead - FirstAtlasChar;
  // A lead byte from 0xC0 up swallows up to three continuation bytes, so a multi-byte character is
  // one missing glyph; a stray continuation or control byte is one missing glyph of its own.
  if (lead >= 0xC0)
    for (int follow = 0; follow < 3 && at < text.size() && (uint8_t(text[at]) & 0xC0) == 0x80;
         ++follow)
      ++at;
  return MissingGlyph;
}

// An arithmetic shift floors negatives too: -1 gives -1, not 0.
int64_t floorPixel(int64_t position) { return position >> 6; }

// The line's box, from its pen origin at the top-left of the cell, as SDL_ttf
// sizes it; `place` sees each glyph with the pixel its pen lands on.
struct LineBox {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
};
template <class Place>
LineBox layOut(const AtlasFace& face, std::string_view text, Place place) {
  // The box starts as the cell's height from the origin, so an empty line is 0 wide and
  // face.height tall.
  LineBox box{0, 0, 0, face.height};
  int64_t pen = 0;
  int32_t previous = -1;
  for (size_t at = 0; at < text.size();) {
    const int32_t slot = nextSlot(text, at);
    // The pair's kerning moves the pen before the glyph is placed.
    if (previous >= 0) pen += face.kerning[size_t(previous) * GlyphSlots + size_t(slot)];
    const AtlasGlyph& glyph = face.glyphs[size_t(slot)];
    const int64_t x = floorPixel(pen);
    box.left = std::min(box.left, x + glyph.boxLeft);
    box.right = std::max(box.right, x + glyph.boxLeft + glyph.boxWidth);
    box.top = std::min<int64_t>(box.top, glyph.boxTop);
    box.bottom = std::max<int64_t>(box.bottom, glyph.boxTop + glyph.boxHeight);
    place(glyph, x);
    pen += glyph.advance;
    previous = slot;
  }
  // The pen's end also bounds the right, so a closing space's advance counts in the width.
  box.right = std::max(box.right, floorPixel(pen));
  return box;
}

}  // namespace

GlyphAtlas::GlyphAtlas(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr) return;
  Reader in(bytes, size);
  if (!in.magic()) return;
  const uint32_t count = in.u8();
  // A one-byte count allows at most 255 faces.
  std::vector<AtlasFace> faces(count);
  for (AtlasFace& face : faces)
    if (!readFace(in, face)) return;
  // Bytes left over after the last face are refused as well.
  if (in.failed() || !in.atEnd()) return;
  faces_ = std::move(faces);
}

// The first face with this cell and style wins.
const AtlasFace* GlyphAtlas::find(int32_t cell, int32_t style) const {
  for (const AtlasFace& face : faces_)
    if (face.cell == cell && face.style == style) return &face;
  return nullptr;
}

int32_t lineWidth(const AtlasFace& face, std::string_view text) {
  const LineBox box = layOut(face, text, [](const AtlasGlyph&, int64_t) {});
  // Clamped so a very long line cannot wrap to a negative width.
  return int32_t(std::min<int64_t>(box.right - box.left, INT32_MAX));
}

void drawLine(const Canvas& canvas, const AtlasFace& face, std::string_view text, int64_t x,
              int64_t y, uint32_t pen) {
  // This first pass only sizes the box.
  const LineBox box = layOut(face, text, [](const AtlasGlyph&, int64_t) {});
  // The line's own pixels run from 0 to width, its pen origin at (-left, -top);
  // only the part that lands on the canvas is composed.
  const int64_t width = box.right - box.left, height = box.bottom - box.top;
  // Clipping is worked out in the line's own pixels: left and top are what falls off the canvas's
  // left and top edges.
  const int64_t left = std::max<int64_t>(0, -x), top = std::max<int64_t>(0, -y);
  const int64_t right = std::min<int64_t>(width, canvas.width - x);
  const int64_t bottom = std::min<int64_t>(height, canvas.height - y);
  if (left >= right || top >= bottom) return;
  const int64_t shownWidth = right - left;
  std::vector<uint8_t> line(size_t(shownWidth) * size_t(bottom - top), 0);
  layOut(face, text, [&](const AtlasGlyph& glyph, int64_t penX) {
    // The glyph's ink, moved so the line's box starts at (0, 0).
    const int64_t gx = penX - box.left + glyph.inkLeft, gy = glyph.inkTop - box.top;
    const int64_t x0 = std::max(gx, left), x1 = std::min(gx + glyph.inkWidth, right);
    const int64_t y0 = std::max(gy, top), y1 = std::min(gy + glyph.inkHeight, bottom);
    for (int64_t row = y0; row < y1; ++row) {
      const uint8_t* src = face.coverage.data() + glyph.coverage +
                           size_t(row - gy) * size_t(glyph.inkWidth) + size_t(x0 - gx);
      uint8_t* dst = line.data() + size_t(row - top) * size_t(shownWidth) + size_t(x0 - left);
      // Ink from neighbouring glyphs that overlap is combined by bitwise OR, not overwritten.
      for (int64_t col = x0; col < x1; ++col) *dst++ |= *src++;
    }
  });
  // Only the clipped part is blended, at its own place on the canvas.
  const Coverage shown{line.data(), shownWidth, bottom - top, 1, size_t(shownWidth)};
  blendCoverage(canvas, shown, x + left, y + top, pen);
}

}  // namespace platform::detail
