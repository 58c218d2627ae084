// The pointer as the X server has it now, where SDL's own view can be stale.
#pragma once

#include <SDL.h>

namespace platform::host {

// The cursor's desktop position and the SDL button mask, read straight from
// the X server. False when the window is not an X11 one.
bool queryServerPointer(SDL_Window* window, int* x, int* y, Uint32* buttons);

}  // namespace platform::host
