// The title screen with its large rocking Santa, and the near-black overlay
// of both fades.
#pragma once

#include <cstdint>

namespace screens {

// One title frame; in StartFade also one step of the start fade, and its end.
void titleFrame();
// Both fades end once the overlay has passed this level: the start fade on
// its 51st step of 5, the game-over fade on its 251st step of 1.
inline constexpr int32_t FadeComplete = 250;

// Six near-black tiles over the whole screen at opacity `level`; only inside
// an open 3D pass.
void drawFadeOverlay(int32_t level);

}  // namespace screens
