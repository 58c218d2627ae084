// The software screen behind the platform contract: the back buffer, the
// switch that says whether it may be drawn on, and the hooks that the host,
// the tests and shutdown need.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform {

// The 640 x 400 back buffer, 0x00RRGGBB, row-major, stride 640. Starts black.
uint32_t* framePixels();
// Moves the back buffer, with what it shows, into `pixels` (640 x 400,
// stride 640), or back into its own memory with nullptr. The host lends it
// the window's own pixels, so that showing a frame needs no copy.
void placeFramePixels(uint32_t* pixels);
// The back buffer in its own memory, black, and the screen active: how
// every screen opens, shown or hidden.
void startBackBuffer();
// One pixel of the back buffer; 0 outside it.
uint32_t framePixel(int32_t x, int32_t y);
// openGameScreen sets it; tests set it to draw with no window.
void setScreenActive(bool active);
// Whether drawing on the back buffer is allowed now.
bool frameActive();
// Ends a drawing block still open on the back buffer (presentFrame's first step).
void releaseScreenTarget();
// Releases every sprite, scalable sprite and font, closes any open drawing
// block and 3D pass, and gives new sprites a black key again.
void resetSprites();

// The quad of a scalable sprite, corners top-left, top-right, bottom-right,
// bottom-left, relative to its drawing origin; false when the number holds none.
bool quadCorners(SpriteId scalable, float (&x)[4], float (&y)[4]);

}  // namespace platform
