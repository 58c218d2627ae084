// The 3D pass in software: each scalable sprite is a quad of two textured
// triangles, sampled at pixel centres with the nearest texel, colour-keyed
// and blended into the back buffer.
#include <algorithm>
#include <cmath>
#include <map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define YULE_WIDE_SPANS 1
#endif

#include "platform/core/screen.h"
#include "platform/core/sprites.h"
#include "platform/platform.h"

namespace platform {
namespace {

using detail::SpriteData;

struct Point {
  double x, y;
};

struct Scalable {
  std::shared_ptr<SpriteData> source;
  float x[4];  // corners: top-left, top-right, bottom-right, bottom-left
  float y[4];
  // Whether every texel of the source is one colour, and where its texels
  // that are not the key lie, as of `checkedEdits` and `checkedKey`.
  uint64_t checkedEdits = UINT64_MAX;
  uint32_t checkedKey = 0;
  bool uniform = false;
  struct TexelBox {
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  } opaque;
};

std::map<SpriteId, Scalable> scalables;
bool passOpen = false;

void setRectangle(Scalable& s, float width, float height) {
  const float xs[4] = {0, width, width, 0};
  const float ys[4] = {0, 0, height, height};
  std::copy(xs, xs + 4, s.x);
  std::copy(ys, ys + 4, s.y);
}

// Half of a corner coordinate in whole numbers, toward zero; a coordinate too
// large for the screen's integers is held at the limit.
int32_t halfTruncated(float value) {
  if (!std::isfinite(value)) return 0;
  const double half = std::trunc(double(value) / 2.0);
  return int32_t(std::clamp(half, double(INT32_MIN), double(INT32_MAX)));
}

// Rows and columns are taken where their pixel centre lies in [start, end):
// a left or top edge through a centre takes it, a right or bottom edge does
// not, so triangles that share an edge never draw a pixel twice.
int32_t firstCentreAtOrAfter(double edge, int32_t limit) {
  const double clamped = std::clamp(edge, -2.0, double(limit) + 2.0);
  return int32_t(std::ceil(clamped - 0.5));
}

// Where the edge from `top` to `bottom` (top.y < bottom.y) crosses row `yc`.
// Both triangles of a quad evaluate their shared edge with the same ends in
// the same order, so they agree on it to the last bit.
double edgeX(const Point& top, const Point& bottom, double yc) {
  return top.x + (yc - top.y) * (bottom.x - top.x) / (bottom.y - top.y);
}

struct Texture {
  const uint32_t* pixels;
  int32_t width, height;
  uint32_t key;
};

constexpr double FixedOne = 4294967296.0;  // texel coordinates in 32.32 fixed point

// over * alpha, kept per texel: runs of one texel (an enlarged picture, a
// flat tile) then cost one multiply-add pair a pixel.
struct Weighted {
  uint32_t rb, g;
};

inline Weighted weigh(uint32_t over, uint32_t alpha) {
  return {(over & 0xFF00FF) * alpha + 0x800080, (over & 0xFF00) * alpha + 0x8000};
}

// (over * alpha + under * (255 - alpha)) / 255 rounded, both packed lanes at once.
inline uint32_t blendWeighted(const Weighted& w, uint32_t under, uint32_t rest) {
  uint32_t rb = w.rb + (under & 0xFF00FF) * rest;
  uint32_t g = w.g + (under & 0xFF00) * rest;
  rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
  g = ((g + ((g >> 8) & 0xFF00)) >> 8) & 0xFF00;
  return rb | g;
}

// Clamped is for spans whose ends might round just past the image's edge.
template <bool Clamped>
inline uint32_t fetch(const Texture& tex, int64_t u, int64_t v) {
  int32_t tu = int32_t(u >> 32), tv = int32_t(v >> 32);
  if constexpr (Clamped) {
    tu = std::clamp(tu, 0, tex.width - 1);
    tv = std::clamp(tv, 0, tex.height - 1);
  }
  return tex.pixels[size_t(tv) * size_t(tex.width) + size_t(tu)];
}

template <bool Opaque, bool Clamped>
void drawSpan(uint32_t* __restrict dst, int32_t count, const Texture& tex, int64_t u, int64_t v,
              int64_t du, int64_t dv, uint32_t alpha) {
  const uint32_t key = tex.key, rest = 255 - alpha;
  int32_t i = 0;
#if defined(__SSE2__)
  // Four pixels at a time: texels fetched one by one, keyed and blended together.
  const __m128i keys = _mm_set1_epi32(int32_t(key));
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphas = _mm_set1_epi16(int16_t(alpha));
  const __m128i rests = _mm_set1_epi16(int16_t(rest));
  const __m128i half = _mm_set1_epi16(128);
  for (; i + 4 <= count; i += 4) {
    const uint32_t t0 = fetch<Clamped>(tex, u, v);
    const uint32_t t1 = fetch<Clamped>(tex, u + du, v + dv);
    const uint32_t t2 = fetch<Clamped>(tex, u + 2 * du, v + 2 * dv);
    const uint32_t t3 = fetch<Clamped>(tex, u + 3 * du, v + 3 * dv);
    u += 4 * du;
    v += 4 * dv;
    const __m128i texels = _mm_set_epi32(int32_t(t3), int32_t(t2), int32_t(t1), int32_t(t0));
    auto* at = reinterpret_cast<__m128i*>(dst + i);
    const __m128i under = _mm_loadu_si128(at);
    const __m128i keyed = _mm_cmpeq_epi32(texels, keys);
    __m128i over = texels;
    if constexpr (!Opaque) {
      auto mix = [&](__m128i t, __m128i d) {
        __m128i x = _mm_add_epi16(_mm_mullo_epi16(t, alphas), _mm_mullo_epi16(d, rests));
        x = _mm_add_epi16(x, half);
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
      };
      const __m128i low = mix(_mm_unpacklo_epi8(texels, zero), _mm_unpacklo_epi8(under, zero));
      const __m128i high = mix(_mm_unpackhi_epi8(texels, zero), _mm_unpackhi_epi8(under, zero));
      over = _mm_packus_epi16(low, high);
    }
    _mm_storeu_si128(at, _mm_or_si128(_mm_andnot_si128(keyed, over), _mm_and_si128(keyed, under)));
  }
#endif
  uint32_t last = key;
  Weighted weighted{0, 0};
  for (; i < count; ++i, u += du, v += dv) {
    const uint32_t texel = fetch<Clamped>(tex, u, v);
    if (texel == key) continue;
    if constexpr (Opaque) {
      dst[i] = texel;
    } else {
      if (texel != last) {
        last = texel;
        weighted = weigh(texel, alpha);
      }
      dst[i] = blendWeighted(weighted, dst[i], rest);
    }
  }
}

// A span of one colour, as a flat tile gives it: nothing to fetch or key.
void fillSpan(uint32_t* __restrict dst, int32_t count, uint32_t colour, uint32_t alpha) {
  if (alpha == 255) {
    std::fill(dst, dst + count, colour);
    return;
  }
  const uint32_t rest = 255 - alpha;
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i rests = _mm_set1_epi16(int16_t(rest));
  const __m128i weighted =
      _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(int32_t(colour)), zero),
                                    _mm_set1_epi16(int16_t(alpha))),
                    _mm_set1_epi16(128));
  auto mix = [&](__m128i d) {
    const __m128i x = _mm_add_epi16(_mm_mullo_epi16(d, rests), weighted);
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
  };
  for (; i + 4 <= count; i += 4) {
    auto* at = reinterpret_cast<__m128i*>(dst + i);
    const __m128i under = _mm_loadu_si128(at);
    _mm_storeu_si128(at, _mm_packus_epi16(mix(_mm_unpacklo_epi8(under, zero)),
                                          mix(_mm_unpackhi_epi8(under, zero))));
  }
#endif
  const Weighted w = weigh(colour, alpha);
  for (; i < count; ++i) dst[i] = blendWeighted(w, dst[i], rest);
}

#if defined(YULE_WIDE_SPANS)
// Eight pixels at a time on processors with AVX2 (checked at run time): the
// enlarged title Santa is most of a frame's work. The texel of each pixel is
// the one the narrow path takes (the high half of the same 32.32 sums, held
// inside the image), and the blend is the same sum in 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i highHalves(__m256i first4, __m256i last4) {
  const __m256i odd = _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7);
  return _mm256_blend_epi32(_mm256_permutevar8x32_epi32(first4, odd),
                            _mm256_permutevar8x32_epi32(last4, odd), 0xF0);
}

__attribute__((target("avx2"))) inline __m256i mixWide(__m256i over, __m256i under, __m256i alphas,
                                                       __m256i rests) {
  const __m256i half = _mm256_set1_epi16(128);
  __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(over, alphas), _mm256_mullo_epi16(under, rests));
  x = _mm256_add_epi16(x, half);
  return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

// Returns how many pixels it drew, a multiple of eight.
template <bool Opaque>
__attribute__((target("avx2"))) int32_t drawSpanWide(uint32_t* __restrict dst, int32_t count,
                                                     const Texture& tex, int64_t u, int64_t v,
                                                     int64_t du, int64_t dv, uint32_t alpha) {
  // u + k * du for k = 0..7, as the narrow path adds them up.
  __m256i u0 = _mm256_setr_epi64x(u, u + du, u + 2 * du, u + 3 * du);
  __m256i u4 = _mm256_setr_epi64x(u + 4 * du, u + 5 * du, u + 6 * du, u + 7 * du);
  __m256i v0 = _mm256_setr_epi64x(v, v + dv, v + 2 * dv, v + 3 * dv);
  __m256i v4 = _mm256_setr_epi64x(v + 4 * dv, v + 5 * dv, v + 6 * dv, v + 7 * dv);
  const __m256i stepU = _mm256_set1_epi64x(8 * du), stepV = _mm256_set1_epi64x(8 * dv);
  const __m256i lastU = _mm256_set1_epi32(tex.width - 1), lastV = _mm256_set1_epi32(tex.height - 1);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i width = _mm256_set1_epi32(tex.width);
  const __m256i keys = _mm256_set1_epi32(int32_t(tex.key));
  const __m256i alphas = _mm256_set1_epi16(int16_t(alpha));
  const __m256i rests = _mm256_set1_epi16(int16_t(255 - alpha));
  const auto* texels = reinterpret_cast<const int*>(tex.pixels);
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i tu = _mm256_min_epi32(_mm256_max_epi32(highHalves(u0, u4), zero), lastU);
    const __m256i tv = _mm256_min_epi32(_mm256_max_epi32(highHalves(v0, v4), zero), lastV);
    u0 = _mm256_add_epi64(u0, stepU);
    u4 = _mm256_add_epi64(u4, stepU);
    v0 = _mm256_add_epi64(v0, stepV);
    v4 = _mm256_add_epi64(v4, stepV);
    const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(tv, width), tu);
    const __m256i over = _mm256_i32gather_epi32(texels, index, 4);
    const __m256i keyed = _mm256_cmpeq_epi32(over, keys);
    // Eight keyed texels (the Santa's background) leave the pixels as they are.
    if (_mm256_movemask_epi8(keyed) == -1) continue;
    auto* at = reinterpret_cast<__m256i*>(dst + i);
    const __m256i under = _mm256_loadu_si256(at);
    __m256i out = over;
    if constexpr (!Opaque) {
      const __m256i low = mixWide(_mm256_unpacklo_epi8(over, zero),
                                  _mm256_unpacklo_epi8(under, zero), alphas, rests);
      const __m256i high = mixWide(_mm256_unpackhi_epi8(over, zero),
                                   _mm256_unpackhi_epi8(under, zero), alphas, rests);
      out = _mm256_packus_epi16(low, high);
    }
    _mm256_storeu_si256(at, _mm256_blendv_epi8(out, under, keyed));
  }
  return i;
}

bool detectAvx2() {
  __builtin_cpu_init();  // this may run before the compiler's own start-up code
  return __builtin_cpu_supports("avx2") != 0;
}

const bool cpuHasAvx2 = detectAvx2();
bool wideSpans = cpuHasAvx2;
#endif

void drawSpan(uint32_t* dst, int32_t count, const Texture& tex, int64_t u, int64_t v, int64_t du,
              int64_t dv, uint32_t alpha) {
#if defined(YULE_WIDE_SPANS)
  if (wideSpans) {
    const int32_t done = alpha == 255 ? drawSpanWide<true>(dst, count, tex, u, v, du, dv, alpha)
                                      : drawSpanWide<false>(dst, count, tex, u, v, du, dv, alpha);
    if (done == count) return;
    dst += done;
    count -= done;
    u += du * done;
    v += dv * done;
  }
#endif
  const int64_t lastU = u + du * (count - 1), lastV = v + dv * (count - 1);
  const int64_t limitU = int64_t(tex.width) << 32, limitV = int64_t(tex.height) << 32;
  const bool inside = std::min(u, lastU) >= 0 && std::max(u, lastU) < limitU &&
                      std::min(v, lastV) >= 0 && std::max(v, lastV) < limitV;
  if (alpha == 255) {
    if (inside)
      drawSpan<true, false>(dst, count, tex, u, v, du, dv, alpha);
    else
      drawSpan<true, true>(dst, count, tex, u, v, du, dv, alpha);
  } else {
    if (inside)
      drawSpan<false, false>(dst, count, tex, u, v, du, dv, alpha);
    else
      drawSpan<false, true>(dst, count, tex, u, v, du, dv, alpha);
  }
}

// Floor and ceiling of a / b, b != 0.
int64_t floorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
int64_t ceilDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) == (b < 0)) ? q + 1 : q;
}

// Narrow the steps [first, last) to those where start + i * step >= low,
// then to those where it is < high.
void keepAtLeast(int64_t start, int64_t step, int64_t low, int64_t& first, int64_t& last) {
  if (step == 0) {
    if (start < low) last = first;
  } else if (step > 0) {
    first = std::max(first, ceilDiv(low - start, step));
  } else {
    last = std::min(last, floorDiv(low - start, step) + 1);
  }
}
void keepBelow(int64_t start, int64_t step, int64_t high, int64_t& first, int64_t& last) {
  if (step == 0) {
    if (start >= high) last = first;
  } else if (step > 0) {
    last = std::min(last, ceilDiv(high - start, step));
  } else {
    first = std::max(first, floorDiv(high - start, step) + 1);
  }
}

bool skipKeyedEnds = true;

// Pixels whose texel lies outside the box of the source's texels that are
// not the key show only key: they are left as they are, so the span is cut
// to the pixels inside it. The title Santa's figure fills half its picture.
// A side of the box at the image's edge is not cut, as the span's texel
// there is held inside the image (see fetch).
void cutToOpaque(const Scalable::TexelBox& box, const Texture& tex, uint32_t*& dst, int32_t& count,
                 int64_t& u, int64_t& v, int64_t du, int64_t dv) {
  int64_t first = 0, last = count;
  if (box.left > 0) keepAtLeast(u, du, int64_t(box.left) << 32, first, last);
  if (box.right < tex.width) keepBelow(u, du, int64_t(box.right) << 32, first, last);
  if (box.top > 0) keepAtLeast(v, dv, int64_t(box.top) << 32, first, last);
  if (box.bottom < tex.height) keepBelow(v, dv, int64_t(box.bottom) << 32, first, last);
  if (first >= last) {
    count = 0;
    return;
  }
  dst += first;
  u += du * first;
  v += dv * first;
  count = int32_t(last - first);
}

// One triangle; uv are texel coordinates at the vertices.
void drawTriangle(const Point (&p)[3], const Point (&uv)[3], const Texture& tex, uint32_t alpha,
                  bool uniform, const Scalable::TexelBox& opaque) {
  const double det = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
  if (!std::isfinite(det) || std::fabs(det) < 1e-9) return;
  const double dudx =
      ((uv[1].x - uv[0].x) * (p[2].y - p[0].y) - (uv[2].x - uv[0].x) * (p[1].y - p[0].y)) / det;
  const double dudy =
      ((uv[2].x - uv[0].x) * (p[1].x - p[0].x) - (uv[1].x - uv[0].x) * (p[2].x - p[0].x)) / det;
  const double dvdx =
      ((uv[1].y - uv[0].y) * (p[2].y - p[0].y) - (uv[2].y - uv[0].y) * (p[1].y - p[0].y)) / det;
  const double dvdy =
      ((uv[2].y - uv[0].y) * (p[1].x - p[0].x) - (uv[1].y - uv[0].y) * (p[2].x - p[0].x)) / det;
  // Steeper than a million texels a pixel is a sliver that covers nothing.
  constexpr double MaxStep = 1e6;
  if (!(std::fabs(dudx) < MaxStep && std::fabs(dudy) < MaxStep && std::fabs(dvdx) < MaxStep &&
        std::fabs(dvdy) < MaxStep))
    return;

  Point v[3] = {p[0], p[1], p[2]};
  std::sort(v, v + 3, [](const Point& a, const Point& b) { return a.y < b.y; });
  const int32_t rowStart = std::max(firstCentreAtOrAfter(v[0].y, ScreenHeight), 0);
  const int32_t rowEnd = std::min(firstCentreAtOrAfter(v[2].y, ScreenHeight), ScreenHeight);
  const int64_t du = std::llround(dudx * FixedOne), dv = std::llround(dvdx * FixedOne);
  uint32_t* frame = framePixels();
  for (int32_t row = rowStart; row < rowEnd; ++row) {
    const double yc = row + 0.5;
    const double longX = edgeX(v[0], v[2], yc);
    const double shortX = yc < v[1].y ? edgeX(v[0], v[1], yc) : edgeX(v[1], v[2], yc);
    const double left = std::min(longX, shortX), right = std::max(longX, shortX);
    const int32_t colStart = std::max(firstCentreAtOrAfter(left, ScreenWidth), 0);
    const int32_t colEnd = std::min(firstCentreAtOrAfter(right, ScreenWidth), ScreenWidth);
    if (colStart >= colEnd) continue;
    if (uniform) {
      fillSpan(frame + size_t(row) * ScreenWidth + size_t(colStart), colEnd - colStart,
               tex.pixels[0], alpha);
      continue;
    }
    const double xc = colStart + 0.5;
    const double u = uv[0].x + dudx * (xc - p[0].x) + dudy * (yc - p[0].y);
    const double vv = uv[0].y + dvdx * (xc - p[0].x) + dvdy * (yc - p[0].y);
    uint32_t* dst = frame + size_t(row) * ScreenWidth + size_t(colStart);
    int64_t u0 = std::llround(std::clamp(u, -1e6, 1e6) * FixedOne);
    int64_t v0 = std::llround(std::clamp(vv, -1e6, 1e6) * FixedOne);
    int32_t count = colEnd - colStart;
    if (skipKeyedEnds) cutToOpaque(opaque, tex, dst, count, u0, v0, du, dv);
    if (count > 0) drawSpan(dst, count, tex, u0, v0, du, dv, alpha);
  }
}

}  // namespace

namespace detail {

void resetPass() {
  scalables.clear();
  passOpen = false;
}

bool useFastSpans(bool on) {
  skipKeyedEnds = on;
#if defined(YULE_WIDE_SPANS)
  wideSpans = on && cpuHasAvx2;
  return wideSpans;
#else
  return false;
#endif
}

}  // namespace detail

bool quadCorners(SpriteId scalable, float (&x)[4], float (&y)[4]) {
  const auto found = scalables.find(scalable);
  if (found == scalables.end()) return false;
  std::copy(found->second.x, found->second.x + 4, x);
  std::copy(found->second.y, found->second.y + 4, y);
  return true;
}

int32_t begin3D() {
  if (passOpen || !frameActive()) return 0;
  passOpen = true;
  return 1;
}

void end3D() { passOpen = false; }

int32_t newScalableSprite(SpriteId scalable, SpriteId source) {
  auto data = detail::findSprite(source);
  if (!data || data->mode != ModeScalableSource) return 0;
  Scalable s;
  s.source = std::move(data);
  setRectangle(s, float(s.source->width + 1), float(s.source->height + 1));
  scalables[scalable] = std::move(s);
  return 1;
}

void scaleSprite3D(SpriteId scalable, int32_t width, int32_t height) {
  const auto found = scalables.find(scalable);
  if (found != scalables.end()) setRectangle(found->second, float(width), float(height));
}

void rotateSprite3D(SpriteId scalable, int32_t angle, int32_t mode) {
  const auto found = scalables.find(scalable);
  if (found == scalables.end()) return;
  Scalable& s = found->second;
  int32_t cx = 0, cy = 0;
  if (mode == 1) {
    cx = halfTruncated(s.x[2]);
    cy = halfTruncated(s.y[2]);
  } else {
    cx = (s.source->width + 1) / 2;
    cy = (s.source->height + 1) / 2;
  }
  const float fx = float(cx), fy = float(cy);
  float t = float(angle) * 0.0175f;
  for (int corner = 0; corner < 4; ++corner) {
    const float c = std::cos(t), sn = std::sin(t);
    s.x[corner] = fx + fx * c + fy * sn;
    s.y[corner] = fy + fx * sn - fy * c;
    t = t + 1.575f;
  }
}

void blitBlended(SpriteId scalable, int32_t x, int32_t y, int32_t opacity) {
  if (!passOpen || !frameActive()) return;
  const uint32_t alpha = uint32_t(opacity) & 255;
  if (alpha == 0) return;
  const auto found = scalables.find(scalable);
  if (found == scalables.end()) return;
  Scalable& s = found->second;
  const SpriteData& src = *s.source;
  const Texture tex{src.pixels.data(), src.width, src.height, src.key};
  // A block still open on the source may change it at any time: no caching then.
  const detail::Block& open = detail::block();
  const bool beingDrawn = open.open && open.sprite == s.source;
  if (beingDrawn || s.checkedEdits != src.edits || s.checkedKey != src.key) {
    const uint32_t first = src.pixels[0];
    s.uniform = std::all_of(src.pixels.begin(), src.pixels.end(),
                            [first](uint32_t p) { return p == first; });
    Scalable::TexelBox box{src.width, src.height, 0, 0};
    for (int32_t ty = 0; ty < src.height; ++ty)
      for (int32_t tx = 0; tx < src.width; ++tx)
        if (src.pixels[size_t(ty) * size_t(src.width) + size_t(tx)] != src.key) {
          box = {std::min(box.left, tx), std::min(box.top, ty), std::max(box.right, tx + 1),
                 std::max(box.bottom, ty + 1)};
        }
    s.opaque = box;
    s.checkedEdits = beingDrawn ? UINT64_MAX : src.edits;
    s.checkedKey = src.key;
  }
  if (s.uniform && src.pixels[0] == src.key) return;
  Point q[4];
  for (int i = 0; i < 4; ++i) q[i] = {double(s.x[i]) + x, double(s.y[i]) + y};
  const double w = src.width, h = src.height;
  drawTriangle({q[0], q[1], q[2]}, {{0, 0}, {w, 0}, {w, h}}, tex, alpha, s.uniform, s.opaque);
  drawTriangle({q[0], q[2], q[3]}, {{0, 0}, {w, h}, {0, h}}, tex, alpha, s.uniform, s.opaque);
}

}  // namespace platform
