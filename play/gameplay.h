// One frame of a game, from the black clear to the reset after "Game Over".
#pragma once

#include <cstdint>

namespace play {

// The cursor comes as the main loop sampled it: measured from the window's
// outer corner, not from the screen's first pixel.
void gameplayFrame(int32_t cursorX, int32_t cursorY);

}  // namespace play
