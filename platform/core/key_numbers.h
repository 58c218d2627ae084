// The game numbers keys as DirectInput does; these give that number to a key
// as an X server, a browser or a Windows key message names it.
#pragma once

#include <cstdint>
#include <span>

namespace platform::host {

// An X server's key code in the game's numbering of keys (the PC keyboard's
// set 1, as DirectInput numbers it: Escape is 1); 0 for keys it has no
// number for. Every server that reads its keyboards through evdev or
// libinput numbers a key by its Linux input code plus 8.
uint8_t directInputKeyFromX(int keycode);

// A browser's name of a key (KeyboardEvent.code, which names the key's
// place, not its letter) and its number in the same numbering.
struct WebKey {
  const char* code;
  uint8_t key;
};
// Every key a browser names that the numbering has, each once.
std::span<const WebKey> webKeys();

// The key a Windows key message (WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN,
// WM_SYSKEYUP) names: its scan code (bits 16 to 23 of lParam) with the
// extended-key bit (24) as bit 7; 0 for a message that names no key.
uint8_t directInputKeyFromMessage(uint32_t virtualKey, intptr_t lParam);
// True when the message repeats a key already held (bit 30 of lParam).
inline bool keyRepeats(intptr_t lParam) { return (uint64_t(lParam) >> 30 & 1) != 0; }

}  // namespace platform::host
