/*
 * Builds BMP files in memory and checks how spriteFromBitmap decodes them: 8-bit palette images,
 * 24- and 32-bit direct colour, top-down rows, and a table of damaged files that must each be
 * refused. makeBitmap writes the 14-byte file header and the 40-byte info header at the fixed
 * offsets that the damage cases later overwrite. paletteColour recomputes the colour that the
 * generated palette holds for an index. Each test loads an image into a sprite number, blits it at
 * the origin and reads the pixels back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/support/screen_fixture.h"

namespace {

using namespace platform;
using Bytes = std::vector<uint8_t>;

// Stores v little-endian, low byte first, as BMP header fields are laid out; put32 does the same
// over four bytes.
void put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A bottom-up BMP as a file would hold it. Pixel (x, y), y from the top, has
// palette index (or colour) chosen by `pick`.
Bytes makeBitmap(int32_t w, int32_t h, int32_t bits, uint32_t paletteCount,
                 const std::function<uint32_t(int32_t, int32_t)>& pick) {
  // Rows are padded to a multiple of 4 bytes: a width of 3 at 8 bits gives (24+31)/32*4 = 4, and a
  // width of 5 at 24 bits gives (120+31)/32*4 = 16.
  const size_t stride = (size_t(w) * size_t(bits) + 31) / 32 * 4;
  // Pixel data follows the 14-byte file header, the 40-byte info header and 4 bytes per palette
  // entry, so a 256-entry palette puts it at 1078.
  const size_t offset = 54 + paletteCount * 4;
  Bytes b(offset + stride * size_t(h), 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, uint32_t(b.size()));
  put32(b, 10, uint32_t(offset));
  put32(b, 14, 40);
  put32(b, 18, uint32_t(w));
  put32(b, 22, uint32_t(h));
  put16(b, 26, 1);
  put16(b, 28, uint32_t(bits));
  // The colours-used field is written as 0 for a full 256-entry palette and as the count
  // otherwise.
  put32(b, 46, paletteCount == 256 ? 0 : paletteCount);
  for (uint32_t i = 0; i < paletteCount; ++i) {  // entry i: blue i, green 2i, red 3i
    b[54 + i * 4] = uint8_t(i);
    b[54 + i * 4 + 1] = uint8_t(2 * i);
    b[54 + i * 4 + 2] = uint8_t(3 * i);
  }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Row y from the top is stored at file row h-1-y because the file is bottom-up; bits/8 gives
      // 3 or 4 bytes per direct-colour pixel, and the fourth byte of a 32-bit pixel stays zero.
      uint8_t* p = b.data() + offset + stride * size_t(h - 1 - y) + size_t(x) * size_t(bits / 8);
      const uint32_t v = pick(x, y);
      if (bits == 8) {
        p[0] = uint8_t(v);
      } else {  // v is 0x00RRGGBB, stored blue first
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
      }
    }
  return b;
}

// Masks each channel to a byte, as the uint8_t stores in makeBitmap do; for example, i = 11 gives
// red 33, green 22 and blue 11.
uint32_t paletteColour(uint32_t i) { return (3 * i & 255) << 16 | (2 * i & 255) << 8 | i; }

class BitmapTest : public ScreenTest {};

TEST_F(BitmapTest, EightBitImageGoesThroughPaletteBottomUp) {
  const Bytes image =
      makeBitmap(3, 2, 8, 256, [](int32_t x, int32_t y) { return uint32_t(10 * y + x + 1); });
  ASSERT_NE(spriteFromBitmap(4, image.data(), image.size(), 0), 0);
  EXPECT_EQ(spriteWidth(4), 3);
  EXPECT_EQ(spriteHeight(4), 2);
  blit(4, 0, 0);
  // The top-left pixel has index 1 and (2, 1) has index 13, which shows the bottom-up rows were
  // put back in order.
  EXPECT_EQ(pixel(0, 0), paletteColour(1));
  EXPECT_EQ(pixel(2, 0), paletteColour(3));
  EXPECT_EQ(pixel(0, 1), paletteColour(11));
  EXPECT_EQ(pixel(2, 1), paletteColour(13));
}

TEST_F(BitmapTest, DirectColourImages) {
  for (int32_t bits : {24, 32}) {
    SCOPED_TRACE(bits);
    const Bytes image = makeBitmap(5, 3, bits, 0, [](int32_t x, int32_t y) {
      return uint32_t(x * 40) << 16 | uint32_t(y * 70) << 8 | 9;
    });
    ASSERT_NE(spriteFromBitmap(2, image.data(), image.size(), 0), 0);
    blit(2, 0, 0);
    // Pixel (4, 2) was written with red 4*40 = 160, green 2*70 = 140 and blue 9, so reading it
    // back unchanged at both depths shows the blue-first byte order was undone.
    EXPECT_EQ(pixel(4, 2), xrgb(160, 140, 9));
    EXPECT_EQ(pixel(1, 0), xrgb(40, 0, 9));
  }
}

TEST_F(BitmapTest, TopDownImageIsAccepted) {
  Bytes image = makeBitmap(1, 2, 8, 4, [](int32_t, int32_t y) { return uint32_t(y + 1); });
  // A negative height marks a top-down file, so the stored row that was written for y = 1 (index
  // 2) is now read as the top row.
  put32(image, 22, uint32_t(-2));  // same rows, now read top row first
  ASSERT_NE(spriteFromBitmap(1, image.data(), image.size(), 0), 0);
  blit(1, 0, 0);
  EXPECT_EQ(pixel(0, 0), paletteColour(2));
  EXPECT_EQ(pixel(0, 1), paletteColour(1));
}

TEST_F(BitmapTest, DamagedImagesGiveNothing) {
  // At 7 pixels wide and 8 bits the stride is 8, and with 16 palette entries the pixels start at
  // 54+64 = 118, giving a 158-byte file; the offsets in the damage table follow from these
  // numbers.
  const Bytes good = makeBitmap(7, 5, 8, 16, [](int32_t x, int32_t) { return uint32_t(x); });
  struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
  };
  // Each entry changes one field or cuts the file: for example, 20 palette entries would run past
  // the pixel start, and 24 bits per pixel needs 24-byte rows (120 bytes) where only 40 bytes
  // follow the offset.
  const Damage damages[] = {
      {"empty", [](Bytes& b) { b.clear(); }},
      {"file header only", [](Bytes& b) { b.resize(14); }},
      {"info header cut", [](Bytes& b) { b.resize(40); }},
      {"palette cut", [](Bytes& b) { b.resize(60); }},
      {"last row cut", [](Bytes& b) { b.resize(b.size() - 1); }},
      {"signature", [](Bytes& b) { b[1] = 'N'; }},
      {"info header too small", [](Bytes& b) { put32(b, 14, 12); }},
      {"info header past the end", [](Bytes& b) { put32(b, 14, 5000); }},
      {"zero width", [](Bytes& b) { put32(b, 18, 0); }},
      {"negative width", [](Bytes& b) { put32(b, 18, uint32_t(-7)); }},
      {"huge width", [](Bytes& b) { put32(b, 18, 100000); }},
      {"zero height", [](Bytes& b) { put32(b, 22, 0); }},
      {"most negative height", [](Bytes& b) { put32(b, 22, 0x80000000u); }},
      {"height past the data", [](Bytes& b) { put32(b, 22, 6); }},
      {"two planes", [](Bytes& b) { put16(b, 26, 2); }},
      {"4 bits per pixel", [](Bytes& b) { put16(b, 28, 4); }},
      {"16 bits per pixel", [](Bytes& b) { put16(b, 28, 16); }},
      {"run-length compressed", [](Bytes& b) { put32(b, 30, 1); }},
      {"bit fields", [](Bytes& b) { put32(b, 30, 3); }},
      {"palette of 257", [](Bytes& b) { put32(b, 46, 257); }},
      {"palette over the pixels", [](Bytes& b) { put32(b, 46, 20); }},
      {"data offset inside header", [](Bytes& b) { put32(b, 10, 20); }},
      {"data offset past the end", [](Bytes& b) { put32(b, 10, 0xFFFFFFF0u); }},
      {"data offset one row late", [](Bytes& b) { put32(b, 10, 54 + 64 + 8); }},
      {"index past the palette", [](Bytes& b) { b[54 + 64] = 16; }},
      {"24 bits without room", [](Bytes& b) { put16(b, 28, 24); }},
  };
  // The image itself is fine, so each failure comes from its one damage.
  ASSERT_NE(spriteFromBitmap(1, good.data(), good.size(), 0), 0);
  for (const Damage& d : damages) {
    Bytes image = good;
    d.apply(image);
    // Copied into a buffer of exactly its size so that ASan sees any read past it.
    std::vector<uint8_t> exact(image.begin(), image.end());
    EXPECT_EQ(spriteFromBitmap(1, exact.empty() ? nullptr : exact.data(), exact.size(), 0), 0)
        << d.what;
    // Even a failed load leaves number 1 empty; the good image is then reloaded so that each
    // damage starts from a loaded sprite.
    EXPECT_EQ(spriteWidth(1), 0) << d.what << ": the old sprite is released";
    ASSERT_NE(spriteFromBitmap(1, good.data(), good.size(), 0), 0);
  }
  // The good bytes with a length one short must be refused, so the length argument, not the
  // header's own size field, bounds the read.
  EXPECT_EQ(spriteFromBitmap(1, good.data(), good.size() - 1, 0), 0) << "size is honoured";
}

}  // namespace
