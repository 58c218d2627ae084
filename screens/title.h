// The title screen with its large rocking Santa, and the near-black overlay
// of both fades.
#pragma once

#include <cstdint>

namespace screens {

// One title frame; in StartFade also one step of the start fade, and its end.
void titleFrame();
// Six near-black tiles over the whole screen at opacity `level`; only inside
// an open 3D pass.
void drawFadeOverlay(int32_t level);

}  // namespace screens
