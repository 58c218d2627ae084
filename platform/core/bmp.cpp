// BMP images as the picture maker writes them: "BM", an information header of
// 40 bytes or more, 8 bits through a palette (24 and 32 bits direct), no
// compression. Every field is checked against the bytes we were given.
#include <utility>

#include "platform/core/sprites.h"

namespace platform::detail {
namespace {

// Fields are little-endian: the bytes 0x36, 0x04 read as 0x0436.
uint32_t read16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t read32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr uint64_t FileHeaderSize = 14;

}  // namespace

bool decodeBitmap(const uint8_t* image, size_t size, int32_t& width, int32_t& height,
                  std::vector<uint32_t>& pixels) {
  // At least 54 bytes: the 14-byte file header and a 40-byte information header, the last of which
  // holds every field read below.
  if (image == nullptr || size < FileHeaderSize + 40) return false;
  if (image[0] != 'B' || image[1] != 'M') return false;
  const uint64_t dataOffset = read32(image + 10);
  const uint64_t infoSize = read32(image + 14);
  // Capping the header at 1024 bytes and working in 64 bits keeps every later offset sum from
  // wrapping.
  if (infoSize < 40 || infoSize > 1024 || FileHeaderSize + infoSize > size) return false;
  const auto rawWidth = static_cast<int32_t>(read32(image + 18));
  const auto rawHeight = static_cast<int32_t>(read32(image + 22));
  const uint32_t planes = read16(image + 26);
  const uint32_t bits = read16(image + 28);
  const uint32_t compression = read32(image + 30);
  const uint64_t coloursUsed = read32(image + 46);
  if (planes != 1 || compression != 0) return false;
  if (bits != 8 && bits != 24 && bits != 32) return false;
  if (rawWidth <= 0 || rawWidth > MaxSpriteSide) return false;
  // A negative height marks rows stored top first; zero, or a side past MaxSpriteSide, is refused.
  if (rawHeight == 0 || rawHeight < -MaxSpriteSide || rawHeight > MaxSpriteSide) return false;
  const bool topDown = rawHeight < 0;
  const int32_t w = rawWidth;
  const int32_t h = topDown ? -rawHeight : rawHeight;

  const uint64_t paletteStart = FileHeaderSize + infoSize;
  uint64_t paletteCount = 0;
  if (bits == 8) {
    // A count of 0 means the full 256 entries.
    paletteCount = coloursUsed == 0 ? 256 : coloursUsed;
    if (paletteCount > 256) return false;
  }
  const uint64_t paletteEnd = paletteStart + paletteCount * 4;
  // Rows are padded to whole 4-byte words: 3 pixels at 24 bits take 9 bytes, stored in 12.
  const uint64_t stride = (uint64_t(w) * bits + 31) / 32 * 4;
  // With dataOffset at or past the palette's end and within size, the palette fits too, and size -
  // dataOffset below cannot drop under zero.
  if (dataOffset < paletteEnd || dataOffset > size) return false;
  if (stride * uint64_t(h) > size - dataOffset) return false;

  uint32_t palette[256] = {};
  for (uint64_t i = 0; i < paletteCount; ++i) {
    const uint8_t* entry = image + paletteStart + i * 4;
    // Entries are stored blue, green, red, unused, and packed here as 0xRRGGBB.
    palette[i] = uint32_t(entry[2]) << 16 | uint32_t(entry[1]) << 8 | entry[0];
  }

  std::vector<uint32_t> out(size_t(w) * size_t(h));
  const size_t bytesPerPixel = bits / 8;
  for (int32_t row = 0; row < h; ++row) {
    // Bottom-up files hold the picture's last row first.
    const int32_t fileRow = topDown ? row : h - 1 - row;
    const uint8_t* src = image + dataOffset + stride * uint64_t(fileRow);
    uint32_t* dst = out.data() + size_t(row) * size_t(w);
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = src + size_t(x) * bytesPerPixel;
      if (bits == 8) {
        if (*p >= paletteCount) return false;  // an index past the palette is damage
        dst[x] = palette[*p];
      } else {
        // Direct pixels are stored blue, green, red; a 32-bit pixel's fourth byte is dropped.
        dst[x] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      }
    }
  }
  // The outputs are written only here, so every refusal leaves them as they were.
  width = w;
  height = h;
  pixels = std::move(out);
  return true;
}

}  // namespace platform::detail
