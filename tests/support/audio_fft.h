// The discrete Fourier transform the audio tests measure spectra with.
#pragma once

#include <cmath>
#include <complex>
#include <numbers>
#include <utility>
#include <vector>

namespace audio_test {

// In place; the size must be a power of two.
inline void fft(std::vector<std::complex<double>>& x) {
  const size_t n = x.size();
  for (size_t i = 1, j = 0; i < n; ++i) {  // bit-reversed order
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t len = 2; len <= n; len *= 2) {
    const std::complex<double> turn = std::polar(1.0, -2.0 * std::numbers::pi / double(len));
    for (size_t at = 0; at < n; at += len) {
      std::complex<double> w = 1.0;
      for (size_t k = 0; k < len / 2; ++k, w *= turn) {
        const std::complex<double> a = x[at + k], b = x[at + k + len / 2] * w;
        x[at + k] = a + b;
        x[at + k + len / 2] = a - b;
      }
    }
  }
}

// The power at each frequency from 0 to half the rate of `s`, zero-padded
// to the next power of two at least `least` long.
inline std::vector<double> powerSpectrum(const std::vector<double>& s, size_t least = 0) {
  size_t n = 1;
  while (n < s.size() || n < least) n *= 2;
  std::vector<std::complex<double>> x(n);
  std::copy(s.begin(), s.end(), x.begin());
  fft(x);
  std::vector<double> power(n / 2 + 1);
  for (size_t k = 0; k <= n / 2; ++k) power[k] = std::norm(x[k]);
  return power;
}

// The A-weighting of a frequency, as a gain on amplitude.
inline double aWeight(double hz) {
  const double f2 = hz * hz;
  return 148693636.0 * f2 * f2 /
         ((f2 + 424.36) * std::sqrt((f2 + 11599.29) * (f2 + 544496.41)) * (f2 + 148693636.0));
}

}  // namespace audio_test
