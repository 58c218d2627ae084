#pragma once

#include <cstdint>
#include <optional>

namespace platform::host {

// The seed that YULETRAIN_SEED asks for: a decimal number from 0 to
// 4294967295. Nothing (the clock seeds) for no text, an empty one, or anything else.
std::optional<uint32_t> seedFromText(const char* text);

}  // namespace platform::host
