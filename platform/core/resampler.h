// The one resampler of every wave the game plays, effects and soundtrack:
// eight samples around the position weighed by a Kaiser-windowed sinc, in
// integers. Its images of a tone lie 60 dB and more under the tone, where
// straight lines between samples leave them at about -40 dB.
#pragma once

#include <cstdint>
#include <vector>

namespace resampler {

inline constexpr int32_t Taps = 8;
// Taps before the sample the position lies in, and the silence (or loop)
// every wave carries on each side so the taps never leave it.
inline constexpr int32_t Before = 3;
inline constexpr int32_t Pad = 4;
inline constexpr int32_t PhaseBits = 12;
inline constexpr int32_t CoefficientBits = 14;

// The weights of the phases, Taps per phase, each phase summing to 1 << 14.
const int16_t* kernel();

// The wave at `position` (32.32 fixed point, in samples); `wave` points at
// sample 0 of a wave padded with Pad samples on each side, `weights` is kernel().
inline int32_t at(const int16_t* weights, const int16_t* wave, uint64_t position) {
  const int16_t* s = wave + int64_t(position >> 32) - Before;
  const int16_t* k = weights + ((position >> (32 - PhaseBits)) & ((1u << PhaseBits) - 1)) * Taps;
  int32_t sum = 0;
  for (int32_t t = 0; t < Taps; ++t) sum += int32_t(s[t]) * k[t];
  return sum >> CoefficientBits;
}

// A copy of `samples` with Pad samples of silence on each side.
std::vector<int16_t> padded(const std::vector<int16_t>& samples);

}  // namespace resampler
