// What every host's start-up promises, run on each host's build.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/platform.h"

namespace {

// Each firstDraws call restarts the platform and takes two draws: with YULETRAIN_SEED set they
// repeat across restarts, and without it any two start-ups differ.
TEST(Seed, StartUpSeedsFromYuletrainSeedAndOtherwiseFromTheClock) {
  const auto firstDraws = [] {
    platform::startPlatform();
    return std::vector<int32_t>{platform::randomBelow(INT32_MAX), platform::randomBelow(INT32_MAX)};
  };
  setenv("YULETRAIN_SEED", "20261224", 1);
  const std::vector<int32_t> seeded = firstDraws();
  EXPECT_EQ(firstDraws(), seeded);
  unsetenv("YULETRAIN_SEED");
  EXPECT_NE(firstDraws(), seeded);
  EXPECT_NE(firstDraws(), firstDraws());
}

}  // namespace
