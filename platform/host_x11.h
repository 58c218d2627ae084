// What SDL leaves out on X11: the pointer as the server has it now, and the
// frame's buttons.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace platform::host {

// The cursor's desktop position and the SDL button mask, read straight from
// the X server. False when the window is not an X11 one.
bool queryServerPointer(SDL_Window* window, int* x, int* y, Uint32* buttons);

// The desktop's own whole scale factor: GDK_SCALE where it is set, else
// Xft.dpi over 96 from the server's resources; 1 where neither says.
int32_t desktopScaleFactor();

// Asks the window manager for a title bar with a close box and a menu, and
// for no minimise or maximise box. Call before the window is shown.
void keepOnlyCloseBox(SDL_Window* window);

}  // namespace platform::host
