// The best score as every host keeps it: a decimal number in a small text,
// and the rule that a kept best is only ever replaced by a higher one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::kept {

// What a look at the kept best found.
enum class Found {
  Score,       // a number
  Missing,     // nothing kept yet
  Damaged,     // something kept that holds no number
  Unreadable,  // something kept that could not be read: neither 0 nor damage
};

struct KeptScore {
  Found found = Found::Missing;
  int32_t score = 0;  // 0 unless found is Score
};

// The longest text worth reading as a score; a longer one is damaged.
inline constexpr size_t MaxScoreText = 256;

// What a person would call the number in `text`: digits with an optional
// leading +, with blanks and line ends around them. One too large for a
// score counts as the largest; anything else (no digits, two numbers, a
// minus, other characters) is damage.
KeptScore scoreFromText(std::string_view text);

// The text that keeps `score`.
std::string scoreText(int32_t score);

// The score to write in place of what was found, or nothing: a best is never
// lowered, and what could not be read is never replaced.
std::optional<int32_t> scoreToWrite(const KeptScore& kept, int32_t offered);

// The best a game may show: the kept one or the offered one, the higher.
int32_t bestKnown(const KeptScore& kept, int32_t offered);

}  // namespace platform::kept
