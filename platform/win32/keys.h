// Windows' key messages in the game's numbering of keys (the PC keyboard's
// set 1, as DirectInput numbers it: Escape is 1), kept free of <windows.h>
// so that the rule can be checked with made-up messages.
#pragma once

#include <cstdint>

namespace platform::host {

// The key a WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP message names:
// its scan code (bits 16 to 23 of lParam) with the extended-key bit (24) as
// bit 7; 0 for a message that names no key.
uint8_t directInputKeyFromMessage(uint32_t virtualKey, intptr_t lParam);

// True when the message repeats a key already held (bit 30 of lParam).
inline bool keyRepeats(intptr_t lParam) { return (uint64_t(lParam) >> 30 & 1) != 0; }

}  // namespace platform::host
