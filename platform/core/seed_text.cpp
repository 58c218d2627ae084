/*
 * Reads text as a whole unsigned 32-bit decimal number.
 */
#include "platform/core/seed_text.h"

#include <charconv>
#include <cstring>

namespace platform::host {

std::optional<uint32_t> seedFromText(const char* text) {
  if (text == nullptr) return std::nullopt;
  const char* end = text + std::strlen(text);
  uint32_t seed = 0;
  const auto [stop, error] = std::from_chars(text, end, seed);
  // from_chars rejects a sign, overflow and leading junk; stop != end rejects trailing characters.
  if (text == end || error != std::errc{} || stop != end) return std::nullopt;
  return seed;
}

}  // namespace platform::host
