// STAND-IN: replaced by the software screen and sprite table.
#include "platform/platform.h"
namespace platform {
// Each sprite call here keeps nothing and returns 0, so widths, heights and overlap tests all read
// 0.
int32_t spriteFromBitmap(SpriteId, const uint8_t*, size_t, int32_t) { return 0; }
int32_t newSprite(SpriteId, int32_t, int32_t, int32_t) { return 0; }
void setColorKey(SpriteId, int32_t, int32_t, int32_t) {}
int32_t spriteWidth(SpriteId) { return 0; }
int32_t spriteHeight(SpriteId) { return 0; }
// Red takes the low byte, green the next and blue the third: rgb(1, 2, 3) gives 1 + 512 + 196608 =
// 197121.
Color rgb(int32_t r, int32_t g, int32_t b) { return Color(r + 256 * g + 65536 * b); }
void clearFrame(int32_t, int32_t, int32_t) {}
void blit(SpriteId, int32_t, int32_t) {}
void blitKeyed(SpriteId, int32_t, int32_t) {}
int32_t spritesOverlap(SpriteId, int32_t, int32_t, SpriteId, int32_t, int32_t) { return 0; }
// Both targets are NoTarget, and beginDrawing then returns 0.
DrawTarget spriteTarget(SpriteId) { return NoTarget; }
DrawTarget screenTarget() { return NoTarget; }
int32_t beginDrawing(DrawTarget) { return 0; }
void endDrawing() {}
void fillBox(int32_t, int32_t, int32_t, int32_t, Color) {}
int32_t randomBelow(int32_t) { return 0; }
// Base-ten digits, with a leading minus for negatives, as std::to_string writes them.
std::string decimalText(int32_t value) { return std::to_string(value); }
}  // namespace platform
