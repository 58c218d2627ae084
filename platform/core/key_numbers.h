// The game numbers keys as DirectInput does; these give that number to a key
// as an X server or a browser names it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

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
// The number of the key a browser names `code`; 0 for keys it has no number for.
uint8_t directInputKeyFromWeb(std::string_view code);

}  // namespace platform::host
