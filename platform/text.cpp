// STAND-IN: replaced by SDL_ttf text.
#include "platform/platform.h"
namespace platform {
// Every font made here is 0, whatever is asked for, and the drawing calls below keep no state, so
// text is never drawn.
Font CreateFontA(int32_t, int32_t, int32_t, int32_t, int32_t, const char*) { return 0; }
void setDrawingMode(int32_t) {}
void setDrawingFont(Font) {}
void setPenColor(int32_t, int32_t, int32_t) {}
void setTextPosition(int32_t, int32_t) {}
void drawText(const std::string&) {}
// Any string measures zero pixels wide, so a layout centred on this width lines up on its start
// point.
int32_t textWidth(const std::string&) { return 0; }
}  // namespace platform
#include "platform/sprites.h"
namespace platform::detail {
// No text state is kept, so there is nothing to reset.
void resetText() {}
}  // namespace platform::detail
