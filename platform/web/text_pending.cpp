// TEMPORARY: the browser's text until its glyph atlas arrives. Fonts are
// made and text is measured and drawn as nothing at all; the block's state
// is kept as the desktop keeps it. Removed when platform/web/text.cpp lands.
#include <string>

#include "platform/core/sprites.h"
#include "platform/platform.h"

namespace platform {

namespace detail {
void resetText() {}
}  // namespace detail

Font CreateFontA(int32_t, int32_t, int32_t, int32_t, int32_t, const char*) { return 0; }

void setDrawingMode(int32_t flags) {
  if (detail::block().open) detail::block().mode = flags;
}

void setDrawingFont(Font font) {
  if (detail::block().open) detail::block().font = font;
}

void setPenColor(int32_t r, int32_t g, int32_t b) {
  if (detail::block().open) detail::block().pen = detail::packPixel(r, g, b);
}

void setTextPosition(int32_t x, int32_t y) {
  if (!detail::block().open) return;
  detail::block().textX = x;
  detail::block().textY = y;
}

int32_t textWidth(const std::string&) { return 0; }
void drawText(const std::string&) {}

std::string decimalText(int32_t value) { return std::to_string(value); }

}  // namespace platform
