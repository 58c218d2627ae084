/*
 * Converts bytes to base64url text and back, without padding. Both directions push bits into the
 * bottom of one buffer and take a character or a byte from the top whenever six or eight are held.
 * Values inverts Alphabet, so decoding costs one lookup per character.
 */
#include "game/base64url.h"

#include <array>
#include <cstdint>

namespace game {

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Each byte's value in the alphabet, or -1.
constexpr std::array<int8_t, 256> valuesOf() {
  std::array<int8_t, 256> values{};
  values.fill(-1);
  for (int8_t i = 0; i < 64; ++i) values[uint8_t(Alphabet[i])] = i;
  return values;
}

constexpr std::array<int8_t, 256> Values = valuesOf();

}  // namespace

std::string base64Url(std::string_view bytes) {
  std::string text;
  // Four characters per three bytes, rounded up: 5 bytes reserve 7.
  text.reserve((bytes.size() * 4 + 2) / 3);
  uint32_t bits = 0;
  int32_t held = 0;
  for (char c : bytes) {
    bits = bits << 8 | uint8_t(c);
    held += 8;
    while (held >= 6) {
      held -= 6;
      text.push_back(Alphabet[bits >> held & 63]);
    }
  }
  // A trailing 2 or 4 bits are zero-filled into one last character.
  if (held > 0) text.push_back(Alphabet[bits << (6 - held) & 63]);
  return text;
}

std::optional<std::string> fromBase64Url(std::string_view text) {
  if (text.size() % 4 == 1) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() * 3 / 4);
  uint32_t bits = 0;
  int32_t held = 0;
  for (char c : text) {
    const int32_t value = Values[uint8_t(c)];
    if (value < 0) return std::nullopt;
    bits = bits << 6 | uint32_t(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes.push_back(char(uint8_t(bits >> held)));
    }
  }
  return bytes;
}

}  // namespace game
