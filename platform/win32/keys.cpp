#include "platform/win32/keys.h"

namespace platform::host {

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
