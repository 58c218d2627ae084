#include "platform/scale.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

constexpr int32_t MaxRowPixels = 640 * 16;

#if defined(__SSE2__)
using V = __m128i;
V load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
void store(uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }

// Four pixels a, b, c, d at a time; returns how many were done.
int32_t widenBy2(const uint32_t* from, int32_t width, uint32_t* to) {
  int32_t x = 0;
  for (; x + 4 <= width; x += 4, to += 8) {
    const V v = load(from + x);
    store(to, _mm_unpacklo_epi32(v, v));      // a a b b
    store(to + 4, _mm_unpackhi_epi32(v, v));  // c c d d
  }
  return x;
}

int32_t widenBy3(const uint32_t* from, int32_t width, uint32_t* to) {
  int32_t x = 0;
  for (; x + 4 <= width; x += 4, to += 12) {
    const V v = load(from + x);
    store(to, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0)));      // a a a b
    store(to + 4, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)));  // b b c c
    store(to + 8, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2)));  // c d d d
  }
  return x;
}

// From scale 4 on every pixel fills whole groups of four, and the last
// group of a square may run into the next square, which overwrites it.
int32_t widenByMore(const uint32_t* from, int32_t width, int32_t scale, uint32_t* to) {
  int32_t x = 0;
  for (; x + 1 < width; ++x, to += scale) {
    const V v = _mm_set1_epi32(int(from[x]));
    for (int32_t i = 0; i < scale; i += 4) store(to + i, v);
  }
  return x;
}
#endif

// One row of the picture, widened.
void widenRow(const uint32_t* from, int32_t width, int32_t scale, uint32_t* to) {
  int32_t done = 0;
#if defined(__SSE2__)
  if (scale == 2)
    done = widenBy2(from, width, to);
  else if (scale == 3)
    done = widenBy3(from, width, to);
  else
    done = widenByMore(from, width, scale, to);
#endif
  to += size_t(done) * size_t(scale);
  for (int32_t x = done; x < width; ++x)
    for (int32_t i = 0; i < scale; ++i) *to++ = from[x];
}

}  // namespace

void scaleNearest(const uint32_t* from, int32_t fromStride, int32_t width, int32_t height,
                  int32_t scale, uint32_t* to, size_t toPitch) {
  if (scale <= 0 || width <= 0 || height <= 0) return;
  auto* out = reinterpret_cast<uint8_t*>(to);
  if (scale == 1) {
    for (int32_t y = 0; y < height; ++y, from += fromStride, out += toPitch)
      std::memcpy(out, from, size_t(width) * sizeof(uint32_t));
    return;
  }
  // Widened once into a row that stays in the cache, then copied out: the
  // window's pixels are only ever written, never read back.
  alignas(16) static thread_local uint32_t row[MaxRowPixels + 4];
  for (int32_t y = 0; y < height; ++y, from += fromStride) {
    for (int32_t left = 0; left < width;) {
      const int32_t part = std::min(width - left, MaxRowPixels / scale);
      widenRow(from + left, part, scale, row);
      uint8_t* column = out + size_t(left) * size_t(scale) * sizeof(uint32_t);
      const size_t bytes = size_t(part) * size_t(scale) * sizeof(uint32_t);
      for (int32_t i = 0; i < scale; ++i) std::memcpy(column + size_t(i) * toPitch, row, bytes);
      left += part;
    }
    out += toPitch * size_t(scale);
  }
}

}  // namespace platform
