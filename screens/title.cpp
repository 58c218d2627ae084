#include "screens/title.h"
namespace screens {
void titleFrame() {}  // STAND-IN
void drawFadeOverlay(int32_t) {}
}  // namespace screens
