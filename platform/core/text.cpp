// The text operations that are the same on every host.
#include "platform/core/text.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/platform.h"

namespace platform {
namespace detail {

namespace {

constexpr uint32_t OpaqueBackground = 0x00FFFFFF;  // the system's white

}  // namespace

std::optional<FaceRequest> faceRequest(int32_t height, int32_t weight, int32_t italic,
                                       int32_t underline, int32_t strikeOut) {
  int32_t cell = height == 0 ? DefaultCellHeight : height;
  // Negating INT32_MIN would overflow, so it becomes MaxCellHeight + 1, which the next line
  // rejects; -24 and 24 both give a 24-pixel cell.
  if (cell < 0) cell = cell == INT32_MIN ? MaxCellHeight + 1 : -cell;
  if (cell > MaxCellHeight) return std::nullopt;
  int32_t style = 0;
  if (weight >= 600) style |= StyleBold;
  if (italic != 0) style |= StyleItalic;
  if (underline != 0) style |= StyleUnderline;
  if (strikeOut != 0) style |= StyleStrikeOut;
  return FaceRequest{cell, style};
}

void fillTextCell(int32_t width, int32_t cellHeight) {
  const Block& open = block();
  // A transparent block leaves the pixels behind the text as they are.
  if ((open.mode & DrawTransparent) != 0) return;
  const Canvas canvas = blockCanvas();
  // The cell is clipped to the canvas in 64 bits, so textX + width cannot overflow; textX -10 with
  // width 30 fills columns 0 to 19.
  const int64_t left = std::max<int64_t>(open.textX, 0);
  const int64_t top = std::max<int64_t>(open.textY, 0);
  const int64_t right = std::min<int64_t>(int64_t(open.textX) + width, canvas.width);
  const int64_t bottom = std::min<int64_t>(int64_t(open.textY) + cellHeight, canvas.height);
  for (int64_t row = top; row < bottom; ++row) {
    uint32_t* line = canvas.pixels + size_t(row) * size_t(canvas.width);
    // std::max keeps the range empty when the cell lies right of the canvas or width is negative.
    std::fill(line + left, line + std::max(left, right), OpaqueBackground);
  }
}

void advanceTextPosition(int32_t width) {
  Block& open = block();
  // Saturates instead of wrapping after many long lines.
  open.textX = int32_t(std::clamp<int64_t>(int64_t(open.textX) + width, INT32_MIN, INT32_MAX));
}

}  // namespace detail

// Each of these setters ignores calls made while no block is open.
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

std::string decimalText(int32_t value) { return std::to_string(value); }

}  // namespace platform
