// Nearest-neighbour enlargement of the back buffer into the window's pixels:
// every pixel becomes a sharp scale x scale square.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Copies width x height pixels from `from` (rows `fromStride` pixels apart)
// to `to` (rows `toPitch` bytes apart), each pixel as a scale x scale square
// of the same 32-bit value. scale 1 is a plain copy; 0 or less copies nothing.
void scaleNearest(const uint32_t* from, int32_t fromStride, int32_t width, int32_t height,
                  int32_t scale, uint32_t* to, size_t toPitch);

// Where two rows of `width` pixels differ: from `first` up to `end`, both
// multiples of 4 (or `width`), so that the run scales onto whole 16-byte
// groups. False, leaving both alone, when the rows are equal.
bool changedRun(const uint32_t* now, const uint32_t* before, int32_t width, int32_t& first,
                int32_t& end);

}  // namespace platform
