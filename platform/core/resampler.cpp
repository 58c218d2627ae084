/*
 * Builds once, on the first call to kernel(), the table of weights that resampler::at reads, and
 * pads waves with silence so the eight taps around any position stay inside them. makeTable
 * samples windowedSinc at each of 4096 phases, scales each phase to sum 1, rounds to 14-bit
 * integers and puts the rounding remainder on the phase's largest weight.
 */
#include "platform/core/resampler.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/portable_math.h"

namespace resampler {
namespace {

constexpr int32_t Phases = 1 << PhaseBits;
// The window's shape: higher gives deeper stopbands and a wider transition.
constexpr double KaiserBeta = 7.0;

using Table = std::array<int16_t, size_t(Phases) * Taps>;

double windowedSinc(double x) {
  const double half = Taps / 2.0;
  const double r = x / half;
  // half is 4, so the window is zero at and beyond four samples from the centre.
  if (r <= -1.0 || r >= 1.0) return 0.0;
  const double w = portable::besselI0(KaiserBeta * std::sqrt(1.0 - r * r)) /
                   portable::besselI0(KaiserBeta);
  // At x = 0 sinc is 1; this avoids dividing zero by zero.
  if (x == 0.0) return w;
  return portable::sine(portable::Pi * x) / (portable::Pi * x) * w;
}

// Each phase is rounded to integers that sum to exactly 1 << 14, so a
// constant wave comes out as itself.
Table makeTable() {
  Table table{};
  const int32_t unity = 1 << CoefficientBits;
  for (int32_t p = 0; p < Phases; ++p) {
    const double fraction = double(p) / Phases;
    std::array<double, Taps> w{};
    double sum = 0.0;
    for (int32_t t = 0; t < Taps; ++t) {
      // Tap t lies t - 3 samples from the position's sample; at fraction 0.5 the taps sit at -3.5
      // through 3.5.
      w[size_t(t)] = windowedSinc(double(t - Before) - fraction);
      sum += w[size_t(t)];
    }
    int32_t total = 0, largest = 0;
    for (int32_t t = 0; t < Taps; ++t) {
      const double scaled = w[size_t(t)] / sum * unity;
      // Rounds half away from zero, for negative weights too.
      const int32_t v = int32_t(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
      table[size_t(p * Taps + t)] = int16_t(v);
      total += v;
      if (v > table[size_t(p * Taps + largest)]) largest = t;
    }
    // Gives the remainder to the largest weight so the phase sums exactly to unity.
    table[size_t(p * Taps + largest)] = int16_t(table[size_t(p * Taps + largest)] + unity - total);
  }
  return table;
}

}  // namespace

const int16_t* kernel() {
  static const Table table = makeTable();
  return table.data();
}

std::vector<int16_t> padded(const std::vector<int16_t>& samples) {
  // An empty input gives eight zeros.
  std::vector<int16_t> out(samples.size() + 2 * Pad, 0);
  std::copy(samples.begin(), samples.end(), out.begin() + Pad);
  return out;
}

}  // namespace resampler
