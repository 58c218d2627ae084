// The random generator: the same numbers from the same seed on every host.
#include <random>

#include "platform/platform.h"

namespace platform {

namespace {

// std::mt19937's output is fixed by the standard; the distributions are not.
struct Generator {
  std::mt19937 engine{5489u};
  uint32_t seed = 5489u;
  bool drawn = false;
};

Generator generator;

// A uniform number in 0..range-1 by Lemire's nearly divisionless method,
// written out as the desktop's standard library has always picked, so that a
// browser's library (which picks otherwise) makes the same game.
uint32_t uniformBelow(uint32_t range) {
  uint64_t product = uint64_t(generator.engine()) * range;
  uint32_t low = uint32_t(product);
  if (low < range) {
    const uint32_t threshold = uint32_t(-range) % range;
    while (low < threshold) {
      product = uint64_t(generator.engine()) * range;
      low = uint32_t(product);
    }
  }
  return uint32_t(product >> 32);
}

}  // namespace

void seedRandom(uint32_t seed) { generator = {std::mt19937(seed), seed, false}; }

uint32_t newGameSeed() {
  if (generator.drawn) seedRandom(uint32_t(generator.engine()));
  return generator.seed;
}

int32_t randomBelow(int32_t n) {
  if (n <= 0) return 0;
  generator.drawn = true;
  return int32_t(uniformBelow(uint32_t(n) + 1));
}

}  // namespace platform
