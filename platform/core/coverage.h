// Glyph coverage and how it lands on a canvas: one blend for every host, so
// that text drawn from SDL_ttf and from the glyph atlas come out the same.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/sprites.h"

namespace platform::detail {

// 8-bit coverage; that of pixel (col, row) is bytes[row * rowPitch + col * pixelStep].
struct Coverage {
  const uint8_t* bytes = nullptr;
  int64_t width = 0;
  int64_t height = 0;
  size_t pixelStep = 1;
  size_t rowPitch = 0;
};

// Lays the coverage over the canvas with its top-left at (x, y), clipped:
// every channel becomes (pen * a + under * (255 - a) + 127) / 255.
void blendCoverage(const Canvas& canvas, const Coverage& coverage, int64_t x, int64_t y,
                   uint32_t pen);

}  // namespace platform::detail
