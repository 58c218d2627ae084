#include "platform/core/kept_score.h"

#include <algorithm>
#include <cstdint>

namespace platform::kept {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

KeptScore scoreFromText(std::string_view text) {
  constexpr KeptScore damaged{Found::Damaged, 0};
  if (text.size() > MaxScoreText) return damaged;
  std::string_view digits = trimmed(text);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return damaged;
  int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return damaged;
    value = std::min<int64_t>(value * 10 + (c - '0'), INT32_MAX);
  }
  return {Found::Score, int32_t(value)};
}

std::string scoreText(int32_t score) { return std::to_string(score) + "\n"; }

std::optional<int32_t> scoreToWrite(const KeptScore& kept, int32_t offered) {
  if (kept.found == Found::Unreadable || offered <= kept.score) return std::nullopt;
  return offered;
}

int32_t bestKnown(const KeptScore& kept, int32_t offered) { return std::max(kept.score, offered); }

}  // namespace platform::kept
