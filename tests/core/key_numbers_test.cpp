// A key as an X server or a browser names it, in the game's numbering.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/key_numbers.h"
#include "platform/platform.h"
#include "platform/probe/probe.h"

using namespace platform::host;
using platform::probe::directInputKeyFromWeb;

// Key codes of an evdev X server (Xorg, Xwayland, Xvfb) against the numbers
// DirectInput gives the same keys.
TEST(ServerKeys, XKeyCodesTakeTheGameNumbersOfTheSameKeys) {
  const std::vector<std::pair<int, int>> keys = {
      {9, 0x01},    // Escape
      {10, 0x02},   // 1
      {24, 0x10},   // Q
      {38, 0x1E},   // A
      {65, 0x39},   // space
      {91, 0x53},   // keypad point
      {94, 0x56},   // the key left of Z on ISO boards
      {95, 0x57},   // F11
      {96, 0x58},   // F12
      {104, 0x9C},  // keypad Enter
      {105, 0x9D},  // right Control
      {108, 0xB8},  // right Alt
      {110, 0xC7},  // Home
      {111, 0xC8},  // Up
      {116, 0xD0},  // Down
      {119, 0xD3},  // Delete
      {127, 0xC5},  // Pause
      {133, 0xDB},  // left Windows key
      {191, 0x64},  // F13
      {8, 0},       // below the first key code
      {92, 0},      // Linux code 84: no key
      {93, 0},      // Zenkaku/Hankaku: no number
      {255, 0},
  };
  for (const auto& [x, key] : keys) EXPECT_EQ(directInputKeyFromX(x), key) << "X key code " << x;
}

// A browser names a key by its place on the board; it gets the number the
// desktop gives the same key.
TEST(WebKeys, BrowserKeyNamesTakeTheGameNumbersOfTheSameKeys) {
  const std::vector<std::pair<const char*, int>> keys = {
      {"Escape", platform::KeyEscape},
      {"KeyP", platform::KeyP},
      {"KeyM", platform::KeyM},
      {"Enter", platform::KeyReturn},
      {"NumpadEnter", platform::KeyPadEnter},
      {"AltLeft", platform::KeyLeftAlt},
      {"AltRight", platform::KeyRightAlt},
      {"F11", platform::KeyF11},
      {"Pause", platform::KeyPause},
      {"KeyQ", 0x10},
      {"Space", 0x39},
      {"ArrowUp", 0xC8},
      {"IntlBackslash", 0x56},
      {"", 0},
      {"KeyPP", 0},
      {"escape", 0},  // names are exact
      {"Lang1", 0},   // a key the numbering has no place for
  };
  for (const auto& [code, key] : keys) EXPECT_EQ(directInputKeyFromWeb(code), key) << code;
}

TEST(WebKeys, EveryNamedKeyIsOneTheDesktopNumbersTheSame) {
  std::set<std::string> codes;
  std::set<int> numbers;
  for (const WebKey& k : webKeys()) {
    EXPECT_TRUE(codes.insert(k.code).second) << k.code << " named twice";
    EXPECT_TRUE(numbers.insert(k.key).second) << k.code << " shares its number";
    bool onServer = false;
    for (int x = 8; x < 256 && !onServer; ++x) onServer = directInputKeyFromX(x) == k.key;
    EXPECT_TRUE(onServer) << k.code << " has a number no desktop key has";
  }
}

// A Windows key message names its key by the scan code and the extended bit,
// as set 1 does; Pause and NumLock say each other's code.
TEST(WindowsKeys, KeyMessagesTakeTheGameNumbersOfTheSameKeys) {
  // lParam of a key message: the scan code, the extended-key bit, a repeat.
  const auto message = [](uint32_t scan, bool extended, bool repeat = false) {
    return intptr_t((uint64_t(scan) << 16) | (extended ? 1ull << 24 : 0) |
                    (repeat ? 1ull << 30 : 0) | 1);
  };
  struct Case {
    const char* key;
    uint32_t virtualKey;
    uint32_t scan;
    bool extended;
    int expected;
  };
  const Case cases[] = {
      {"Escape", 0x1B, 0x01, false, platform::KeyEscape},
      {"P", 'P', 0x19, false, platform::KeyP},
      {"M", 'M', 0x32, false, platform::KeyM},
      {"F11", 0x7A, 0x57, false, platform::KeyF11},
      {"Enter", 0x0D, 0x1C, false, platform::KeyReturn},
      {"the keypad's Enter", 0x0D, 0x1C, true, platform::KeyPadEnter},
      {"left Alt", 0x12, 0x38, false, platform::KeyLeftAlt},
      {"right Alt", 0x12, 0x38, true, platform::KeyRightAlt},
      {"Pause, which says NumLock's code", 0x13, 0x45, false, platform::KeyPause},
      {"NumLock, which says it is extended", 0x90, 0x45, true, 0x45},
      {"an arrow", 0x26, 0x48, true, 0xC8},
      {"a key with no scan code", 0xFF, 0x00, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(directInputKeyFromMessage(c.virtualKey, message(c.scan, c.extended)), c.expected)
        << c.key;
  EXPECT_TRUE(keyRepeats(message(0x01, false, true)));
  EXPECT_FALSE(keyRepeats(message(0x01, false, false)));
}
