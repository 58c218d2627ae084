// STAND-IN: replaced by the software 3D pass.
#include "platform/platform.h"
namespace platform {
int32_t begin3D() { return 0; }
void end3D() {}
int32_t newScalableSprite(SpriteId, SpriteId) { return 0; }
void scaleSprite3D(SpriteId, int32_t, int32_t) {}
void rotateSprite3D(SpriteId, int32_t, int32_t) {}
void blitBlended(SpriteId, int32_t, int32_t, int32_t) {}
}  // namespace platform
#include "platform/sprites.h"
namespace platform::detail {
void resetPass() {}
}  // namespace platform::detail
