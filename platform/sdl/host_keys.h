// SDL's scan codes in the numbering the game uses for keys (DirectInput's,
// the PC keyboard's set 1: Escape is 1).
#pragma once

#include <SDL.h>

#include <cstdint>

namespace platform::host {

// 0 for keys that have no number there.
uint8_t directInputKey(SDL_Scancode scancode);

}  // namespace platform::host
