// Sine and powers of two from +, -, * and / alone: IEEE rounds each of those
// the same way on every compiler and machine, where the C library's sin and
// exp2 may differ in the last bit from one host to the next. The tables the
// audio is made from are built with these, so every host hears the same.
#pragma once

#include <cstdint>

namespace portable {

inline constexpr double Pi = 3.14159265358979323846;
inline constexpr double Ln2 = 0.69314718055994530942;

// sin(x) for |x| <= 2 pi, by its series after folding into [-pi/2, pi/2].
inline double sine(double x) {
  if (x > Pi) x -= 2.0 * Pi;
  if (x < -Pi) x += 2.0 * Pi;
  if (x > Pi / 2.0) x = Pi - x;
  if (x < -Pi / 2.0) x = -Pi - x;
  const double x2 = x * x;
  double term = x, sum = x;
  for (int32_t n = 1; n < 12; ++n) {
    term = -term * x2 / double((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

// 2 to the power x for 0 <= x <= 1, by the series of e^(x ln 2).
inline double powerOfTwo(double x) {
  const double y = x * Ln2;
  double term = 1.0, sum = 1.0;
  for (int32_t n = 1; n < 24; ++n) {
    term = term * y / double(n);
    sum += term;
  }
  return sum;
}

// The modified Bessel function I0, by its series.
inline double besselI0(double x) {
  const double q = x * x / 4.0;
  double term = 1.0, sum = 1.0;
  for (int32_t k = 1; k < 40; ++k) {
    term = term * q / double(k * k);
    sum += term;
  }
  return sum;
}

}  // namespace portable
