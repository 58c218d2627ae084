// base64url without padding (RFC 4648, section 5): how a replay travels in a
// link's fragment and in a board's request. No other game code is needed, so
// the board's server builds this file as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace game {

// The bytes as text: A-Z a-z 0-9 - _, no padding.
std::string base64Url(std::string_view bytes);
// The bytes the text holds; nothing for a character outside the alphabet or
// a length no encoding gives (4n + 1).
std::optional<std::string> fromBase64Url(std::string_view text);

}  // namespace game
