#include "play/gameplay.h"
namespace play {
void gameplayFrame(int32_t, int32_t) {}  // STAND-IN
}  // namespace play
