#include "platform/core/key_numbers.h"

#include <utility>

namespace platform::host {

namespace {

// Linux input codes 1 to 83 and 86 to 88 are set 1's own numbers (Escape to
// the keypad's point, the extra backslash, F11, F12); these are the keys
// beyond, in set 1's numbering of the extended keys.
constexpr std::pair<int, uint8_t> linuxExtended[] = {
    {96, 0x9C},  {97, 0x9D},  {98, 0xB5},  {99, 0xB7},  {100, 0xB8}, {102, 0xC7},
    {103, 0xC8}, {104, 0xC9}, {105, 0xCB}, {106, 0xCD}, {107, 0xCF}, {108, 0xD0},
    {109, 0xD1}, {110, 0xD2}, {111, 0xD3}, {119, 0xC5}, {125, 0xDB}, {126, 0xDC},
    {127, 0xDD}, {183, 0x64}, {184, 0x65}, {185, 0x66},
};
constexpr int EvdevOffset = 8;

}  // namespace

uint8_t directInputKeyFromX(int keycode) {
  const int code = keycode - EvdevOffset;
  if ((code >= 1 && code <= 83) || (code >= 86 && code <= 88)) return uint8_t(code);
  for (const auto& [from, key] : linuxExtended)
    if (from == code) return key;
  return 0;
}

namespace {

// Set 1's numbers, the extended keys' with their 0xE0 prefix as bit 7.
// clang-format off
constexpr WebKey webKeyTable[] = {
    {"Escape", 0x01},       {"Digit1", 0x02},       {"Digit2", 0x03},      {"Digit3", 0x04},
    {"Digit4", 0x05},       {"Digit5", 0x06},       {"Digit6", 0x07},      {"Digit7", 0x08},
    {"Digit8", 0x09},       {"Digit9", 0x0A},       {"Digit0", 0x0B},      {"Minus", 0x0C},
    {"Equal", 0x0D},        {"Backspace", 0x0E},    {"Tab", 0x0F},         {"KeyQ", 0x10},
    {"KeyW", 0x11},         {"KeyE", 0x12},         {"KeyR", 0x13},        {"KeyT", 0x14},
    {"KeyY", 0x15},         {"KeyU", 0x16},         {"KeyI", 0x17},        {"KeyO", 0x18},
    {"KeyP", 0x19},         {"BracketLeft", 0x1A},  {"BracketRight", 0x1B}, {"Enter", 0x1C},
    {"ControlLeft", 0x1D},  {"KeyA", 0x1E},         {"KeyS", 0x1F},        {"KeyD", 0x20},
    {"KeyF", 0x21},         {"KeyG", 0x22},         {"KeyH", 0x23},        {"KeyJ", 0x24},
    {"KeyK", 0x25},         {"KeyL", 0x26},         {"Semicolon", 0x27},   {"Quote", 0x28},
    {"Backquote", 0x29},    {"ShiftLeft", 0x2A},    {"Backslash", 0x2B},   {"KeyZ", 0x2C},
    {"KeyX", 0x2D},         {"KeyC", 0x2E},         {"KeyV", 0x2F},        {"KeyB", 0x30},
    {"KeyN", 0x31},         {"KeyM", 0x32},         {"Comma", 0x33},       {"Period", 0x34},
    {"Slash", 0x35},        {"ShiftRight", 0x36},   {"NumpadMultiply", 0x37}, {"AltLeft", 0x38},
    {"Space", 0x39},        {"CapsLock", 0x3A},     {"F1", 0x3B},          {"F2", 0x3C},
    {"F3", 0x3D},           {"F4", 0x3E},           {"F5", 0x3F},          {"F6", 0x40},
    {"F7", 0x41},           {"F8", 0x42},           {"F9", 0x43},          {"F10", 0x44},
    {"NumLock", 0x45},      {"ScrollLock", 0x46},   {"Numpad7", 0x47},     {"Numpad8", 0x48},
    {"Numpad9", 0x49},      {"NumpadSubtract", 0x4A}, {"Numpad4", 0x4B},   {"Numpad5", 0x4C},
    {"Numpad6", 0x4D},      {"NumpadAdd", 0x4E},    {"Numpad1", 0x4F},     {"Numpad2", 0x50},
    {"Numpad3", 0x51},      {"Numpad0", 0x52},      {"NumpadDecimal", 0x53}, {"IntlBackslash", 0x56},
    {"F11", 0x57},          {"F12", 0x58},          {"NumpadEnter", 0x9C}, {"ControlRight", 0x9D},
    {"NumpadDivide", 0xB5}, {"PrintScreen", 0xB7},  {"AltRight", 0xB8},    {"Pause", 0xC5},
    {"Home", 0xC7},         {"ArrowUp", 0xC8},      {"PageUp", 0xC9},      {"ArrowLeft", 0xCB},
    {"ArrowRight", 0xCD},   {"End", 0xCF},          {"ArrowDown", 0xD0},   {"PageDown", 0xD1},
    {"Insert", 0xD2},       {"Delete", 0xD3},       {"MetaLeft", 0xDB},    {"MetaRight", 0xDC},
    {"ContextMenu", 0xDD},
};
// clang-format on

}  // namespace

std::span<const WebKey> webKeys() { return webKeyTable; }

namespace {

// The two keys whose messages say the other's scan code: Pause comes as
// NumLock's 0x45 without the extended bit (its own code is a sequence of
// six bytes), NumLock with it.
constexpr uint32_t VkPause = 0x13;
constexpr uint32_t VkNumLock = 0x90;
constexpr uint8_t KeyPauseNumber = 0xC5;
constexpr uint8_t KeyNumLockNumber = 0x45;

}  // namespace

uint8_t directInputKeyFromMessage(uint32_t virtualKey, intptr_t lParam) {
  if (virtualKey == VkPause) return KeyPauseNumber;
  if (virtualKey == VkNumLock) return KeyNumLockNumber;
  const auto bits = uint64_t(lParam);
  const auto scan = uint8_t(bits >> 16 & 0x7F);
  if (scan == 0) return 0;
  const bool extended = (bits >> 24 & 1) != 0;
  return uint8_t(scan | (extended ? 0x80 : 0));
}

}  // namespace platform::host
