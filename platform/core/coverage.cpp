/*
 * Lays an 8-bit glyph coverage map onto a 0xRRGGBB canvas in the pen's colour, clipped to the
 * canvas, with one rounded blend per channel.
 */
#include "platform/core/coverage.h"

#include <algorithm>

namespace platform::detail {
namespace {

uint32_t blendChannel(uint32_t over, uint32_t under, uint32_t alpha) {
  // Adding 127 rounds to the nearest: pen 255 at alpha 128 over 0 gives (32640 + 127) / 255 = 128.
  return (over * alpha + under * (255 - alpha) + 127) / 255;
}

}  // namespace

void blendCoverage(const Canvas& canvas, const Coverage& coverage, int64_t x, int64_t y,
                   uint32_t pen) {
  // When the map lies wholly off the canvas, right <= left or bottom <= top, and the loops never
  // run.
  const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(x + coverage.width, canvas.width);
  const int64_t bottom = std::min<int64_t>(y + coverage.height, canvas.height);
  const uint32_t r = pen >> 16 & 255, g = pen >> 8 & 255, b = pen & 255;
  for (int64_t row = top; row < bottom; ++row) {
    const uint8_t* src = coverage.bytes + size_t(row - y) * coverage.rowPitch;
    uint32_t* dst = canvas.pixels + size_t(row) * size_t(canvas.width);
    for (int64_t col = left; col < right; ++col) {
      const uint32_t alpha = src[size_t(col - x) * coverage.pixelStep];
      // Zero coverage leaves the pixel exactly as it was.
      if (alpha == 0) continue;
      const uint32_t under = dst[col];
      dst[col] = blendChannel(r, under >> 16 & 255, alpha) << 16 |
                 blendChannel(g, under >> 8 & 255, alpha) << 8 |
                 blendChannel(b, under & 255, alpha);
    }
  }
}

}  // namespace platform::detail
