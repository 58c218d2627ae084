// The pictures that are drawn by code rather than kept as pixel grids.
#pragma once

#include <cstdint>

#include "image.h"

namespace pictures {

// A small seeded generator, so every build draws the same pixels.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed ? seed : 1) {}
  uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  double uniform(double lo, double hi) { return lo + (hi - lo) * (next() / 4294967296.0); }
  int below(int n) { return int(next() % uint32_t(n)); }

 private:
  uint32_t state_;
};

inline constexpr Rgb blackKey{0, 0, 0};
inline constexpr Rgb signKey{239, 239, 255};
inline constexpr Rgb redKey{255, 0, 0};

Image drawSnowman();
Image drawSignPost();
Image drawSnowStrip();
Image drawNightSky();
Image drawMountains();
Image drawTitle();

}  // namespace pictures
