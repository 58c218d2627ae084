// A player's name on the board: 1 to 16 characters in Unicode's NFC form;
// letters (with their marks), digits, single spaces between words, and
// common punctuation. No control, format or direction characters, which
// could hide a name or turn the board's text around.
#pragma once

#include <string>
#include <string_view>

namespace board {

inline constexpr int32_t MaxNameCharacters = 16;

// Empty when the name may be shown, otherwise what is wrong, for a player.
std::string nameProblem(std::string_view utf8);

}  // namespace board
