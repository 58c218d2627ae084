// The 3D pass in software: each scalable sprite is a quad of two textured
// triangles, sampled at pixel centres with the nearest texel, colour-keyed
// and blended into the back buffer.
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/platform.h"
#include "platform/screen.h"
#include "platform/sprites.h"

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

uint32_t blend(uint32_t over, uint32_t under, uint32_t alpha) {
  const uint32_t rest = 255 - alpha;
  uint32_t rb = (over & 0xFF00FF) * alpha + (under & 0xFF00FF) * rest + 0x800080;
  uint32_t g = (over & 0xFF00) * alpha + (under & 0xFF00) * rest + 0x8000;
  // x / 255 rounded, for both packed lanes at once.
  rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
  g = ((g + ((g >> 8) & 0xFF00)) >> 8) & 0xFF00;
  return rb | g;
}

struct Texture {
  const uint32_t* pixels;
  int32_t width, height;
  uint32_t key;
};

constexpr double FixedOne = 4294967296.0;  // texel coordinates in 32.32 fixed point

template <bool Opaque>
void drawSpan(uint32_t* dst, int32_t count, const Texture& tex, int64_t u, int64_t v,
              int64_t du, int64_t dv, uint32_t alpha) {
  const int32_t maxU = tex.width - 1, maxV = tex.height - 1;
  for (int32_t i = 0; i < count; ++i, u += du, v += dv) {
    const int32_t tu = std::clamp(int32_t(u >> 32), 0, maxU);
    const int32_t tv = std::clamp(int32_t(v >> 32), 0, maxV);
    const uint32_t texel = tex.pixels[size_t(tv) * size_t(tex.width) + size_t(tu)];
    if (texel == tex.key) continue;
    dst[i] = Opaque ? texel : blend(texel, dst[i], alpha);
  }
}

// One triangle; uv are texel coordinates at the vertices.
void drawTriangle(const Point (&p)[3], const Point (&uv)[3], const Texture& tex,
                  uint32_t alpha) {
  const double det = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
  if (!std::isfinite(det) || std::fabs(det) < 1e-9) return;
  const double dudx = ((uv[1].x - uv[0].x) * (p[2].y - p[0].y) - (uv[2].x - uv[0].x) * (p[1].y - p[0].y)) / det;
  const double dudy = ((uv[2].x - uv[0].x) * (p[1].x - p[0].x) - (uv[1].x - uv[0].x) * (p[2].x - p[0].x)) / det;
  const double dvdx = ((uv[1].y - uv[0].y) * (p[2].y - p[0].y) - (uv[2].y - uv[0].y) * (p[1].y - p[0].y)) / det;
  const double dvdy = ((uv[2].y - uv[0].y) * (p[1].x - p[0].x) - (uv[1].y - uv[0].y) * (p[2].x - p[0].x)) / det;
  // Steeper than a million texels a pixel is a sliver that covers nothing.
  constexpr double MaxStep = 1e6;
  if (!(std::fabs(dudx) < MaxStep && std::fabs(dudy) < MaxStep && std::fabs(dvdx) < MaxStep &&
        std::fabs(dvdy) < MaxStep))
    return;

  Point v[3] = {p[0], p[1], p[2]};
  std::sort(v, v + 3, [](const Point& a, const Point& b) { return a.y < b.y; });
  const int32_t rowStart = std::max(firstCentreAtOrAfter(v[0].y, ScreenHeight), 0);
  const int32_t rowEnd = std::min(firstCentreAtOrAfter(v[2].y, ScreenHeight), ScreenHeight);
  const bool opaque = alpha == 255;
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
    const double xc = colStart + 0.5;
    const double u = uv[0].x + dudx * (xc - p[0].x) + dudy * (yc - p[0].y);
    const double vv = uv[0].y + dvdx * (xc - p[0].x) + dvdy * (yc - p[0].y);
    uint32_t* dst = frame + size_t(row) * ScreenWidth + size_t(colStart);
    const int64_t u0 = std::llround(std::clamp(u, -1e6, 1e6) * FixedOne);
    const int64_t v0 = std::llround(std::clamp(vv, -1e6, 1e6) * FixedOne);
    if (opaque)
      drawSpan<true>(dst, colEnd - colStart, tex, u0, v0, du, dv, alpha);
    else
      drawSpan<false>(dst, colEnd - colStart, tex, u0, v0, du, dv, alpha);
  }
}

}  // namespace

namespace detail {

void resetPass() {
  scalables.clear();
  passOpen = false;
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
  const Scalable& s = found->second;
  const SpriteData& src = *s.source;
  const Texture tex{src.pixels.data(), src.width, src.height, src.key};
  Point q[4];
  for (int i = 0; i < 4; ++i) q[i] = {double(s.x[i]) + x, double(s.y[i]) + y};
  const double w = src.width, h = src.height;
  drawTriangle({q[0], q[1], q[2]}, {{0, 0}, {w, 0}, {w, h}}, tex, alpha);
  drawTriangle({q[0], q[2], q[3]}, {{0, 0}, {w, h}, {0, h}}, tex, alpha);
}

}  // namespace platform
