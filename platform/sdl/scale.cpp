#include "platform/sdl/scale.h"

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
// Widened rows written straight to memory, past the cache: the window's
// pixels are read next by the display server, not by us, and an ordinary
// store would first fetch every line back from wherever the server left it.
// Needs 16-byte aligned rows; returns false, writing nothing, without them.
template <int32_t Scale>
bool streamRows(const uint32_t* from, int32_t fromStride, int32_t width, int32_t height,
                uint8_t* out, size_t toPitch) {
  if (reinterpret_cast<uintptr_t>(out) % 16 != 0 || toPitch % 16 != 0 || width % 4 != 0)
    return false;
  for (int32_t y = 0; y < height; ++y, from += fromStride, out += toPitch * Scale) {
    for (int32_t x = 0; x < width; x += 4) {
      const V v = load(from + x);
      V wide[Scale];
      if constexpr (Scale == 2) {
        wide[0] = _mm_unpacklo_epi32(v, v);
        wide[1] = _mm_unpackhi_epi32(v, v);
      } else if constexpr (Scale == 3) {
        wide[0] = _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0));
        wide[1] = _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1));
        wide[2] = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2));
      } else {
        wide[0] = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 0, 0, 0));
        wide[1] = _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 1, 1, 1));
        wide[2] = _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 2, 2));
        wide[3] = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3));
      }
      for (int32_t row = 0; row < Scale; ++row) {
        auto* to = reinterpret_cast<V*>(out + size_t(row) * toPitch) + size_t(x) * Scale / 4;
        for (int32_t i = 0; i < Scale; ++i) _mm_stream_si128(to + i, wide[i]);
      }
    }
  }
  _mm_sfence();
  return true;
}

bool streamScaled(const uint32_t* from, int32_t fromStride, int32_t width, int32_t height,
                  int32_t scale, uint8_t* out, size_t toPitch) {
  switch (scale) {
    case 2:
      return streamRows<2>(from, fromStride, width, height, out, toPitch);
    case 3:
      return streamRows<3>(from, fromStride, width, height, out, toPitch);
    case 4:
      return streamRows<4>(from, fromStride, width, height, out, toPitch);
    default:
      return false;
  }
}
#else
bool streamScaled(const uint32_t*, int32_t, int32_t, int32_t, int32_t, uint8_t*, size_t) {
  return false;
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
  if (streamScaled(from, fromStride, width, height, scale, out, toPitch)) return;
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

namespace {

constexpr int32_t Block = 16;

// Sixteen pixels at once, in vectors as wide as the processor offers: the
// differences of a block folded in halves down to two words.
using Pixels16 = uint32_t __attribute__((vector_size(64)));
using Pixels8 = uint32_t __attribute__((vector_size(32)));
using Pixels4 = uint32_t __attribute__((vector_size(16)));

[[gnu::always_inline]] inline bool blockEqual(const uint32_t* now, const uint32_t* before) {
  Pixels16 a, b;
  std::memcpy(&a, now, sizeof a);
  std::memcpy(&b, before, sizeof b);
  const Pixels16 differ = a ^ b;
  Pixels8 low8, high8;
  std::memcpy(&low8, &differ, sizeof low8);
  std::memcpy(&high8, reinterpret_cast<const char*>(&differ) + sizeof low8, sizeof high8);
  const Pixels8 differ8 = low8 | high8;
  Pixels4 low4, high4;
  std::memcpy(&low4, &differ8, sizeof low4);
  std::memcpy(&high4, reinterpret_cast<const char*>(&differ8) + sizeof low4, sizeof high4);
  const Pixels4 differ4 = low4 | high4;
  uint64_t words[2];
  std::memcpy(words, &differ4, sizeof words);
  return (words[0] | words[1]) == 0;
}

// The clones' resolver runs while the program is still being loaded, before a
// sanitizer's runtime is up, so sanitized builds take the plain version.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define YULE_WIDEST [[gnu::target_clones("avx512f", "avx2", "default")]]
#else
#define YULE_WIDEST
#endif

// The first block that differs, counted from the left, and the end of the
// last one, from the right; blocks clamped inside the row. False when no
// block differs.
YULE_WIDEST bool differingBlocks(const uint32_t* now, const uint32_t* before, int32_t width,
                                 int32_t& first, int32_t& end) {
  const int32_t lastBlock = width - Block;
  int32_t a = 0;
  while (a < width && blockEqual(now + std::min(a, lastBlock), before + std::min(a, lastBlock)))
    a += Block;
  if (a >= width) return false;
  a = std::min(a, lastBlock);
  int32_t b = (width + Block - 1) / Block * Block;  // every pixel from b on is unchanged
  while (b - Block > a &&
         blockEqual(now + std::min(b - Block, lastBlock), before + std::min(b - Block, lastBlock)))
    b -= Block;
  first = a;
  end = std::min(width, b);
  return true;
}

}  // namespace

bool changedRun(const uint32_t* now, const uint32_t* before, int32_t width, int32_t& first,
                int32_t& end) {
  if (width < Block) {
    if (width <= 0 || std::memcmp(now, before, size_t(width) * sizeof(uint32_t)) == 0) return false;
    first = 0;
    end = width;
    return true;
  }
  if (!differingBlocks(now, before, width, first, end)) return false;
  first &= ~3;
  return true;
}

}  // namespace platform
