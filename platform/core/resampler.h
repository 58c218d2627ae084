// The one resampler of every wave the game plays, effects and soundtrack:
// eight samples around the position weighed by a Kaiser-windowed sinc, in
// integers. Its images of a tone lie 60 dB and more under the tone, where
// straight lines between samples leave them at about -40 dB.
#pragma once

#include <cstdint>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// The eight products of samples and weights, summed. No sum of them leaves
// 32 bits, so the vector's pairwise sums give the same integer as the loop:
// SSE2's multiply-add on x86-64, WebAssembly's dot product in a browser
// (emscripten maps one to the other), where the loop is left unvectorized.
inline int32_t dot(const int16_t* s, const int16_t* k) {
  static_assert(Taps == 8);
#ifdef __SSE2__
  __m128i v = _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(k)));
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4E));
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0xB1));
  return _mm_cvtsi128_si32(v);
#else
  int32_t sum = 0;
  for (int32_t t = 0; t < Taps; ++t) sum += int32_t(s[t]) * k[t];
  return sum;
#endif
}

// The wave at `position` (32.32 fixed point, in samples); `wave` points at
// sample 0 of a wave padded with Pad samples on each side, `weights` is kernel().
inline int32_t at(const int16_t* weights, const int16_t* wave, uint64_t position) {
  const int16_t* s = wave + int64_t(position >> 32) - Before;
  const int16_t* k = weights + ((position >> (32 - PhaseBits)) & ((1u << PhaseBits) - 1)) * Taps;
  return dot(s, k) >> CoefficientBits;
}

// A copy of `samples` with Pad samples of silence on each side.
std::vector<int16_t> padded(const std::vector<int16_t>& samples);

}  // namespace resampler
