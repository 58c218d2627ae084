// The seed a player or a test asks for, as text.
#include <gtest/gtest.h>

#include <optional>

#include "platform/core/seed_text.h"

namespace {

using platform::host::seedFromText;

TEST(Seed, OnlyAWholeDecimalNumberInRangeFixesTheSeed) {
  struct Case {
    const char* text;
    std::optional<uint32_t> expected;
  };
  const Case cases[] = {
      {"20261224", 20261224u},      {"0", 0u},
      {"4294967295", 4294967295u},  {nullptr, std::nullopt},  // unset: the clock seeds
      {"", std::nullopt},                                     // set but empty, as "off"
      {"4294967296", std::nullopt},                           // one past the generator's seeds
      {"-1", std::nullopt},         {"12abc", std::nullopt},
      {" 7", std::nullopt},         {"0x10", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(seedFromText(c.text), c.expected) << (c.text ? c.text : "(unset)");
}

}  // namespace
