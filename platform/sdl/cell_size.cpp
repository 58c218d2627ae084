/*
 * Steps point sizes upward from half the cell, keeping the last whose font height still fits and
 * stopping early on an exact fit.
 */
#include "platform/sdl/cell_size.h"

#include <algorithm>

namespace platform {

int cellPointSize(TTF_Font* font, int32_t cell) {
  int best = 0;
  for (int pt = std::max(1, cell / 2); pt <= cell * 2 + 4; ++pt) {
    if (TTF_SetFontSize(font, pt) != 0) break;
    const int height = TTF_FontHeight(font);
    if (height > cell) break;
    best = pt;
    if (height == cell) break;
  }
  // When even the first size tried is too tall or cannot be set, half the cell (at least 1) is
  // tried anyway.
  if (best == 0) best = std::max(1, cell / 2);
  return TTF_SetFontSize(font, best) == 0 ? best : 0;
}

}  // namespace platform
